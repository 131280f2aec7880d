/*
 * Gives a PlayError its three outward forms, a code word, a Korean message and a process exit
 * status, each picked by a switch on kind. The switches have no default: Failed, or a value
 * outside the cases, reaches the return after the switch. accepted_codepage is the separate allow
 * list for subtitle encodings.
 */
#include "zelto_play/play.hpp"

#include <array>

namespace zelto_play {

std::string_view PlayError::code() const {
  switch (kind) {
    case Kind::NoLibrary:
      return "play-no-library";
    case Kind::LibraryBroken:
      return "play-library-broken";
    case Kind::LibraryVersion:
      return "play-library-version";
    case Kind::BadRequest:
      return "play-bad-request";
    case Kind::Failed:
      break;
  }
  return "play-failed";
}

std::string PlayError::display() const {
  switch (kind) {
    case Kind::NoLibrary:
      return "영상 재생 라이브러리(libmpv)를 찾지 못했다";
    case Kind::LibraryBroken:
      return "영상 재생 라이브러리를 불러오지 못했다: " + text;
    case Kind::LibraryVersion:
      // The major version sits above the low 16 bits, so 0x1006D prints as 1.109.
      return "영상 재생 라이브러리의 판이 맞지 않다 (API " + std::to_string(version >> 16) + "." +
             std::to_string(version & 0xFFFF) + ", 필요한 판 " + std::to_string(kApiMajor) + ".x)";
    case Kind::BadRequest:
      return "재생 요청이 올바르지 않다: " + text;
    case Kind::Failed:
      break;
  }
  return "영상을 재생하지 못했다: " + text;
}

int PlayError::exit_code() const {
  switch (kind) {
    case Kind::NoLibrary:
    case Kind::LibraryBroken:
    case Kind::LibraryVersion:
      return 3;
    case Kind::BadRequest:
      return 2;
    case Kind::Failed:
      break;
  }
  return 4;
}

// The match is exact, case included: "cp949" passes and "CP949" does not.
bool accepted_codepage(std::string_view codepage) {
  static constexpr std::array<std::string_view, 6> kAccepted = {"cp949",   "utf-8", "shift_jis",
                                                                "gb18030", "big5",  "cp1252"};
  for (auto a : kAccepted) {
    if (a == codepage) return true;
  }
  return false;
}

}  // namespace zelto_play
