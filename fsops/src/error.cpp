/*
 * Builds the error values: system codes get a kind and the system's text, while `other` and
 * `exists` take a ready message.
 */
#include "zelto_fsops/error.hpp"

#include <cerrno>
#include <system_error>

namespace zelto_fsops {

Error Error::system(int code) {
  Error e;
  e.kind = code == EXDEV    ? ErrorKind::crosses_devices
           : code == EEXIST ? ErrorKind::already_exists
                            : ErrorKind::system;
  e.code = code;
  // On Linux, code 2 reads "No such file or directory (os error 2)".
  e.message = std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
  return e;
}

Error Error::system_at(int code, std::string_view path_text) {
  Error e = system(code);
  e.message += ": ";
  e.message += path_text;
  return e;
}

Error Error::other(std::string message) {
  return Error{ErrorKind::other, 0, std::move(message)};
}

// Carries EEXIST, so kind and code agree with what `system(EEXIST)` gives.
Error Error::exists(std::string message) {
  return Error{ErrorKind::already_exists, EEXIST, std::move(message)};
}

}  // namespace zelto_fsops
