// The failure of a file primitive or of the journal: what kind it is, and the text the
// user is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelto_fsops {

enum class ErrorKind : std::uint8_t {
  system,           // an errno the system gave
  already_exists,   // a refusal to replace something
  crosses_devices,  // EXDEV: the move has to copy
  other,            // a refusal of the engine's own, with its Korean text
  interrupted,      // the facility was cancelled; callers stop what they are doing
};

struct Error {
  ErrorKind kind = ErrorKind::other;
  int code = 0;         // the errno, for system errors and crosses_devices
  std::string message;  // the display text

  // "No such file or directory (os error 2)"; EXDEV gives crosses_devices, EEXIST
  // already_exists.
  static Error system(int code);
  // The same, naming the path it failed on: "Permission denied (os error 13): /a/b".
  static Error system_at(int code, std::string_view path_text);
  static Error other(std::string message);
  static Error exists(std::string message);
};

inline constexpr const char* kNulInPath = "file name contained an unexpected NUL byte";

}  // namespace zelto_fsops
