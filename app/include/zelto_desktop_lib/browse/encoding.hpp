// The Encoding Standard's decoders that undeclared text files need, and the guess of a
// legacy encoding when EUC-KR does not fit. Every result is UTF-8 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::browse::encoding {

// UTF-8 with each maximal invalid subpart replaced by U+FFFD.
std::string utf8(std::string_view bytes);

// UTF-16 of either byte order: a lone surrogate and an odd last byte give U+FFFD.
std::string utf16(std::string_view bytes, bool big_endian);

// Whether `bytes` is valid UTF-8 except for an incomplete sequence at its very end (as
// left by a cut); `valid_length` is then the length before that tail.
bool utf8_up_to_tail(std::string_view bytes, std::size_t& valid_length);

struct Lossy {
  std::string text;
  bool clean = true;  // no sequence was malformed
};

// EUC-KR as the Standard decodes it (code page 949 with its extended Hangul): a lead byte
// before an ASCII byte gives U+FFFD and keeps that byte; the user-defined rows C9 and FE
// and a lead byte at the end give U+FFFD.
Lossy euc_kr(std::string_view bytes);

struct Guess {
  std::string text;
  std::string encoding;  // the Encoding Standard's name, such as "Shift_JIS" or "gb18030"
};

// The encoding uchardet names for `bytes`, when it has an Encoding Standard decoder other
// than UTF-8, UTF-16 and EUC-KR and decodes all of `bytes` without error (an incomplete
// sequence at the very end is dropped); none otherwise.
std::optional<Guess> detect(std::string_view bytes);

}  // namespace zelto_desktop_lib::browse::encoding
