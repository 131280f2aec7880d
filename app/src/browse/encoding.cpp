#include "zelto_desktop_lib/browse/encoding.hpp"

#include <zelto_base/path_text.hpp>

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zelto_desktop_lib::browse::encoding {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append(std::string& out, char32_t cp) {
  char buf[U8_MAX_LENGTH];
  std::int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, static_cast<UChar32>(cp));
  out.append(buf, static_cast<std::size_t>(n));
}

std::string to_utf8(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

Converter open_converter(const char* name) {
  UErrorCode err = U_ZERO_ERROR;
  Converter cnv(ucnv_open(name, &err), &ucnv_close);
  if (U_FAILURE(err)) cnv.reset();
  return cnv;
}

// Converts all of `bytes` with `cnv`; none at the first malformed or unmapped sequence.
// An incomplete sequence at the very end is left in the converter, so it is dropped.
std::optional<std::string> convert_strictly(UConverter* cnv, std::string_view bytes) {
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return std::nullopt;
  // A byte gives at most two UTF-16 units (a four-byte GB18030 sequence gives two).
  std::vector<UChar> units(2 * bytes.size() + 16);
  UChar* target = units.data();
  const char* source = bytes.data();
  ucnv_toUnicode(cnv, &target, units.data() + units.size(), &source, bytes.data() + bytes.size(),
                 nullptr, false, &err);
  if (U_FAILURE(err)) return std::nullopt;
  const auto length = static_cast<std::int32_t>(target - units.data());
  return to_utf8(icu::UnicodeString(units.data(), length));
}

// The Standard's index of EUC-KR, pointer (lead - 0x81) * 190 + (trail - 0x41), taken from
// ICU's code page 949. ICU maps the user-defined rows to private-use characters, which the
// Standard leaves unmapped; 0 is unmapped.
constexpr std::size_t kEucKrPointers = 126 * 190;

std::vector<char32_t> build_euc_kr_index() {
  std::vector<char32_t> index(kEucKrPointers, 0);
  Converter cnv = open_converter("windows-949");
  if (!cnv) return index;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  for (std::size_t pointer = 0; pointer < kEucKrPointers; ++pointer) {
    const char pair[2] = {static_cast<char>(0x81 + pointer / 190),
                          static_cast<char>(0x41 + pointer % 190)};
    UChar units[4];
    err = U_ZERO_ERROR;
    ucnv_resetToUnicode(cnv.get());
    const std::int32_t n = ucnv_toUChars(cnv.get(), units, 4, pair, 2, &err);
    if (U_FAILURE(err) || n < 1) continue;
    UChar32 cp = 0;
    std::int32_t at = 0;
    U16_NEXT(units, at, n, cp);
    if (at != n) continue;  // two characters: not one mapping
    if (cp >= 0xE000 && cp <= 0xF8FF) continue;
    index[pointer] = static_cast<char32_t>(cp);
  }
  return index;
}

const std::vector<char32_t>& euc_kr_index() {
  static const std::vector<char32_t> index = build_euc_kr_index();
  return index;
}

// uchardet's names of the encodings that have an Encoding Standard decoder, with that
// decoder's name and ICU's converter for it. Labels the Standard folds into another
// decoder (ASCII and ISO-8859-1 into windows-1252) are folded the same way.
struct Named {
  std::string_view detected;
  std::string_view standard;
  const char* icu;
};

constexpr std::array<Named, 32> kNamed = {{
    {"ASCII", "windows-1252", "windows-1252"},
    {"BIG5", "Big5", "windows-950-2000"},
    {"EUC-JP", "EUC-JP", "EUC-JP"},
    {"GB18030", "gb18030", "gb18030"},
    {"SHIFT_JIS", "Shift_JIS", "windows-31j"},
    {"IBM866", "IBM866", "ibm-866"},
    {"KOI8-R", "KOI8-R", "KOI8-R"},
    {"MAC-CYRILLIC", "x-mac-cyrillic", "x-mac-cyrillic"},
    {"ISO-8859-1", "windows-1252", "windows-1252"},
    {"ISO-8859-2", "ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-3", "ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4", "ISO-8859-4"},
    {"ISO-8859-5", "ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-6", "ISO-8859-6", "ISO-8859-6"},
    {"ISO-8859-7", "ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8", "ISO-8859-8"},
    {"ISO-8859-9", "windows-1254", "windows-1254"},
    {"ISO-8859-10", "ISO-8859-10", "ISO-8859-10"},
    {"ISO-8859-11", "windows-874", "windows-874"},
    {"ISO-8859-13", "ISO-8859-13", "ISO-8859-13"},
    {"ISO-8859-14", "ISO-8859-14", "ISO-8859-14"},
    {"ISO-8859-15", "ISO-8859-15", "ISO-8859-15"},
    {"TIS-620", "windows-874", "windows-874"},
    {"WINDOWS-874", "windows-874", "windows-874"},
    {"WINDOWS-1250", "windows-1250", "windows-1250"},
    {"WINDOWS-1251", "windows-1251", "windows-1251"},
    {"WINDOWS-1252", "windows-1252", "windows-1252"},
    {"WINDOWS-1253", "windows-1253", "windows-1253"},
    {"WINDOWS-1254", "windows-1254", "windows-1254"},
    {"WINDOWS-1255", "windows-1255", "windows-1255"},
    {"WINDOWS-1256", "windows-1256", "windows-1256"},
    {"WINDOWS-1257", "windows-1257", "windows-1257"},
}};

const Named* named(std::string_view detected) {
  std::string upper(detected);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const auto& n : kNamed) {
    if (n.detected == upper) return &n;
  }
  return nullptr;
}

std::string detected_charset(std::string_view bytes) {
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> det(
      uchardet_new(), &uchardet_delete);
  if (!det) return {};
  if (uchardet_handle_data(det.get(), bytes.data(), bytes.size()) != 0) return {};
  uchardet_data_end(det.get());
  const char* name = uchardet_get_charset(det.get());
  return name ? std::string(name) : std::string();
}

}  // namespace

std::string utf8(std::string_view bytes) {
  return to_utf8(icu::UnicodeString::fromUTF8(
      icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size()))));
}

std::string utf16(std::string_view bytes, bool big_endian) {
  // ICU's own UTF-16 converters decode as the Standard does: U+FFFD for a lone surrogate
  // and for an odd last byte.
  Converter cnv = open_converter(big_endian ? "UTF-16BE" : "UTF-16LE");
  if (!cnv) return {};
  UErrorCode err = U_ZERO_ERROR;
  icu::UnicodeString u(bytes.data(), static_cast<std::int32_t>(bytes.size()), cnv.get(), err);
  if (U_FAILURE(err)) return {};
  return to_utf8(u);
}

bool utf8_up_to_tail(std::string_view bytes, std::size_t& valid_length) {
  if (zelto_base::path_text::is_utf8(bytes)) {
    valid_length = bytes.size();
    return true;
  }
  // The last byte that is not a continuation byte starts the incomplete sequence.
  std::size_t start = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((b & 0xC0) != 0x80) {
      start = bytes.size() - back;
      break;
    }
  }
  if (start == bytes.size()) return false;
  const auto lead = static_cast<unsigned char>(bytes[start]);
  std::size_t needed = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  const std::size_t tail = bytes.size() - start;
  if (tail >= needed) return false;
  if (tail >= 2) {
    const auto second = static_cast<unsigned char>(bytes[start + 1]);
    if (second < low || second > high) return false;
  }
  if (!zelto_base::path_text::is_utf8(bytes.substr(0, start))) return false;
  valid_length = start;
  return true;
}

Lossy euc_kr(std::string_view bytes) {
  const auto& index = euc_kr_index();
  Lossy out;
  out.text.reserve(bytes.size() + bytes.size() / 2);
  unsigned lead = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (lead != 0) {
      const unsigned l = lead;
      lead = 0;
      char32_t cp = 0;
      if (b >= 0x41 && b <= 0xFE) cp = index[(l - 0x81) * 190 + (b - 0x41)];
      if (cp != 0) {
        append(out.text, cp);
        continue;
      }
      out.clean = false;
      append(out.text, kReplacement);
      // An ASCII byte after a lead byte is not swallowed by it.
      if (b < 0x80) out.text += static_cast<char>(b);
      continue;
    }
    if (b < 0x80) {
      out.text += static_cast<char>(b);
    } else if (b >= 0x81 && b <= 0xFE) {
      lead = b;
    } else {
      out.clean = false;
      append(out.text, kReplacement);
    }
  }
  if (lead != 0) {
    out.clean = false;
    append(out.text, kReplacement);
  }
  return out;
}

std::optional<Guess> detect(std::string_view bytes) {
  const Named* n = named(detected_charset(bytes));
  if (n == nullptr) return std::nullopt;
  Converter cnv = open_converter(n->icu);
  if (!cnv) return std::nullopt;
  auto text = convert_strictly(cnv.get(), bytes);
  if (!text) return std::nullopt;
  return Guess{std::move(*text), std::string(n->standard)};
}

}  // namespace zelto_desktop_lib::browse::encoding
