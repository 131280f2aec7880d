// The failure of a duplicate-finder step: its kind, and the text shown to the user. The
// finder's own refusals carry Korean texts; system failures the system's.
#pragma once

#include <cstdint>
#include <string>

namespace zelto_dup {

enum class ErrorKind : std::uint8_t {
  system,          // an errno the system gave
  invalid_input,   // not a regular file, not a folder
  unexpected_eof,  // a file shrank while it was read
  interrupted,     // the search was cancelled
  virtual_root,    // the root lies on a file system the system makes up (/proc, /dev)
};

struct Error {
  ErrorKind kind = ErrorKind::system;
  int code = 0;  // the errno of a system error
  std::string text;

  static Error system(int code);
  static Error invalid(std::string text);
  static Error eof();
  static Error cancelled();
  static Error virtual_root();

  bool is_cancel() const { return kind == ErrorKind::interrupted; }
};

inline constexpr const char* kNotRegular = "일반 파일이 아니다";
inline constexpr const char* kNotFolder = "폴더가 아니다";

}  // namespace zelto_dup
