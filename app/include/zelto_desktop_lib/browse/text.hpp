// Text files whose encoding is not declared: the text viewer and the subtitle features.
#pragma once

#include <zelto_base/record.hpp>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>

namespace zelto_desktop_lib::browse {

// read_text reads at most this much of a file.
inline constexpr std::size_t kTextLimit = 1048576;

struct Decoded {
  std::string text;
  // "UTF-8", "UTF-16LE", "UTF-16BE", "EUC-KR", or the Encoding Standard's name of a legacy
  // encoding that fitted better than EUC-KR ("Shift_JIS", "gb18030", "windows-1252" ...).
  std::string encoding;
};

// Decides the encoding and decodes; never fails. In order: a UTF-8 mark; a UTF-16 mark;
// valid UTF-8 (an incomplete last character is dropped); EUC-KR. In text with enough
// non-ASCII bytes to judge, the encoding uchardet names is used instead of EUC-KR when it
// is not a Korean one and decodes the bytes without error, even when EUC-KR decodes them
// too; uchardet's UHC or EUC-KR, or no answer, keeps EUC-KR, and so does text that EUC-KR
// reads as nothing but Hangul syllables and punctuation.
Decoded decode_text(std::string_view bytes);

// The reply of read_text.
struct TextFile {
  std::string text;
  bool truncated = false;  // the file is larger than kTextLimit
  std::string encoding;
};

void to_json(zelto_base::record::Json& j, const TextFile& t);

// The decoded first kTextLimit bytes of a regular file (links followed). A folder, FIFO,
// socket or device fails at once, without being read.
std::expected<TextFile, std::error_code> read_text(std::string_view path);

}  // namespace zelto_desktop_lib::browse
