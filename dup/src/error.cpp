/*
 * Makes the module's error values, with code and text taken from an errno number where there is
 * one and code 0 otherwise.
 */
#include "zelto_dup/error.hpp"

#include <cerrno>
#include <system_error>

namespace zelto_dup {

Error Error::system(int code) {
  return {ErrorKind::system, code, std::generic_category().message(code)};
}

Error Error::invalid(std::string text) {
  return {ErrorKind::invalid_input, 0, std::move(text)};
}

Error Error::eof() {
  return {ErrorKind::unexpected_eof, 0, "failed to fill whole buffer"};
}

Error Error::cancelled() {
  return {ErrorKind::interrupted, 0, "operation interrupted"};
}

// Carries EOPNOTSUPP but has its own kind, so callers can tell it from a system error.
Error Error::virtual_root() {
  return {ErrorKind::virtual_root, EOPNOTSUPP, std::generic_category().message(EOPNOTSUPP)};
}

}  // namespace zelto_dup
