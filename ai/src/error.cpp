/*
 * Gives an AiError three forms: a sentence to show, a short code, and the detail that goes with
 * the code. Kinds without a code of their own share "err-generic", and their detail is the whole
 * sentence, so the kind can still be told.
 */
#include "zelto_ai/error.hpp"

#include <zelto_base/path_text.hpp>

namespace zelto_ai {

std::string AiError::display() const {
  switch (kind) {
    case Kind::NotConnected:
      return "AI가 연결되지 않았습니다";
    case Kind::BadFormat:
      return "AI 응답 형식을 해석할 수 없습니다";
    case Kind::Refused:
      return "AI가 요청을 거절했습니다 (" + text + ")";
    case Kind::NoPlan:
      return "AI 응답에서 작업 계획을 찾을 수 없습니다";
    case Kind::PlanOutside:
      // The text is a path in its native bytes, which need not be UTF-8, so it is made printable
      // first.
      return "작업 계획이 허용된 폴더 밖을 가리킵니다: " + zelto_base::path_text::lossy(text);
    case Kind::TooLarge:
      return "AI 에 보낼 내용이 규격을 넘습니다: " + text;
    case Kind::NoTools:
      return "이 공급자는 도구 호출을 쓰지 않습니다";
  }
  return {};
}

std::string_view AiError::code() const {
  switch (kind) {
    case Kind::NotConnected:
      return "ai-not-connected";
    case Kind::Refused:
      return "ai-refused";
    case Kind::PlanOutside:
      return "ai-plan-outside";
    default:
      return "err-generic";
  }
}

std::string AiError::detail() const {
  switch (kind) {
    case Kind::NotConnected:
      return {};
    case Kind::Refused:
      return text;
    case Kind::PlanOutside:
      return zelto_base::path_text::lossy(text);
    default:
      return display();
  }
}

}  // namespace zelto_ai
