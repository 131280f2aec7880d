/*
 * Builds file errors and words every export failure for the user; an IoError's message passes
 * through ExportError::file into display, which puts its Korean prefix before it.
 */
#include "zelto_export/error.hpp"

namespace zelto_export {

IoError IoError::system(int errnum) {
  std::error_code code(errnum, std::generic_category());
  return IoError{code, code.message()};
}

// make_error_code uses the generic category, as system does, so codes from both compare alike.
IoError IoError::own(std::errc code, std::string message) {
  return IoError{std::make_error_code(code), std::move(message)};
}

std::string ExportError::display() const {
  switch (kind) {
    case Kind::unauthorized:
      return "토큰이 맞지 않거나 만료되었다";
    case Kind::not_found:
      return "보낼 페이지 · 보드를 찾을 수 없다 (Notion 은 페이지를 연결에 공유해야 한다)";
    case Kind::rate_limited:
      return "요청이 너무 많아 서비스가 잠시 막았다";
    case Kind::board_limit:
      return "Miro 요금제의 보드 수 한도에 걸렸다. 기존 보드를 골라 그 보드로 보낸다";
    case Kind::bad_target:
      return "페이지 주소나 보드 번호를 알아볼 수 없다";
    case Kind::connection:
      return "연결 실패: " + text;
    case Kind::http:
      return "서비스 오류 (HTTP " + std::to_string(status) + " " + code + "): " + text;
    case Kind::file:
      return "파일을 읽지 못했다: " + text;
    case Kind::cancelled:
      return "취소했다";
  }
  // Reached only by a value outside the enumeration; each named kind returns above.
  return {};
}

}  // namespace zelto_export
