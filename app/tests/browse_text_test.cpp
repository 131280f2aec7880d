// Text files of undeclared encoding: the Standard's decoders and their error rules, the
// code page 949 table against Python's codec, the legacy-encoding guess, and read_text's
// cut and its refusal of anything but a regular file.
#include "browse_fixture.hpp"

#include "zelto_desktop_lib/browse/encoding.hpp"
#include "zelto_desktop_lib/browse/text.hpp"

#include <zelto_i18n/catalogue.hpp>

#include <unicode/unistr.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>

namespace {

using namespace browse_test;
using zelto_desktop_lib::browse::decode_text;

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

struct DecodeCase {
  std::string bytes;
  std::string text;
  std::string encoding;
};

std::string operator""_b(const char* s, std::size_t n) {
  return std::string(s, n);
}

TEST(DecodeText, MarksUtf8AndEucKrWithTheirErrorRules) {
  const std::string r(kFffd);
  const std::vector<DecodeCase> cases = {
      {"", "", "UTF-8"},
      {"\xFF\xFE"_b, "", "UTF-16LE"},
      {"\xFE\xFF"_b, "", "UTF-16BE"},
      {"\xFF\xFE\x41\x00\x00\xD8\x42\x00"_b, "A" + r + "B", "UTF-16LE"},  // lead, no trail
      {"\xFF\xFE\x00\xDC\x41"_b, r + r, "UTF-16LE"},  // lone trail, odd last byte
      {"\xFE\xFF\x00\x41\xD8\x00"_b, "A" + r, "UTF-16BE"},
      {"\xFE\xFF\xD8\x3D\xDE\x00"_b, "\xF0\x9F\x98\x80", "UTF-16BE"},
      {"\xFF\xFE\xFF\xFE"_b, "\xEF\xBB\xBF", "UTF-16LE"},  // a second mark is text
      {"\xEF\xBB\xBF\x61\xFF\x62"_b, "a" + r + "b", "UTF-8"},
      {"\xEF\xBB\xBF\x61\xE2\x82\x62"_b, "a" + r + "b", "UTF-8"},  // one U+FFFD per subpart
      {"\xEF\xBB\xBF\xED\xA0\x80"_b, r + r + r, "UTF-8"},          // no surrogates
      {"h\xC3\xA9", "h\xC3\xA9", "UTF-8"},
      {"h\xEA\xB0", "h", "UTF-8"},  // cut inside the last character
      {"h\xEA", "h", "UTF-8"},
      {"h\xED\xA0", "h" + r, "EUC-KR"},  // not a cut character: A0 is no trail of ED
      {"abc\xFF"
       "def"_b,
       "abc" + r + "def", "EUC-KR"},
      {"\xC7\xD1\xB1\xDB"_b, "\xED\x95\x9C\xEA\xB8\x80", "EUC-KR"},  // 한글
      {"\x81\x41"_b, "\xEA\xB0\x82", "EUC-KR"},                      // extended Hangul 갂
      {"\xB0\x20"_b, r + " ", "EUC-KR"},  // the ASCII byte after a lead is kept
      {"\xB0\x5B"_b, r + "[", "EUC-KR"},
      {"\xB0\x80"_b, r, "EUC-KR"},                           // a non-ASCII trail goes with the lead
      {"\xB0\xA1\xC9\xA1"_b, "\xEA\xB0\x80" + r, "EUC-KR"},  // 가, then a user-defined row
      {"\xFE\xFE"_b, r, "EUC-KR"},
      {"a\x80"_b, "a" + r, "EUC-KR"},
      {"\xB0"_b, r, "EUC-KR"},                    // a lead at the end
      {"A\x00B\x00"_b, "A\x00B\x00"_b, "UTF-8"},  // UTF-16 without a mark is not guessed
  };
  for (const auto& c : cases) {
    const auto d = decode_text(c.bytes);
    EXPECT_EQ(d.text, c.text) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.encoding, c.encoding) << testing::PrintToString(c.bytes);
  }
}

// Every pair of lead 81-FE and trail 41-FE decoded alone, against Python's cp949 (which
// agrees with browsers' TextDecoder("euc-kr")): the same character where Python has one,
// U+FFFD first where it has none.
TEST(DecodeText, EveryCodePage949PairMatchesPython) {
  const char* script =
      "for l in range(0x81, 0xFF):\n"
      "  for t in range(0x41, 0xFF):\n"
      "    try:\n"
      "      s = bytes([l, t]).decode('cp949')\n"
      "      print('%02X%02X %X' % (l, t, ord(s)) if len(s) == 1 else '%02X%02X -' % (l, t))\n"
      "    except UnicodeDecodeError:\n"
      "      print('%02X%02X -' % (l, t))\n";
  const std::string command = "python3 -c \"" + std::string(script) + "\"";
  std::unique_ptr<FILE, decltype(&::pclose)> py(::popen(command.c_str(), "r"), &::pclose);
  ASSERT_TRUE(py);
  char line[64];
  std::size_t pairs = 0, mapped = 0, mismatches = 0;
  while (std::fgets(line, sizeof line, py.get()) != nullptr) {
    unsigned lead = 0, trail = 0;
    char cp_text[16] = {};
    ASSERT_EQ(std::sscanf(line, "%2X%2X %15s", &lead, &trail, cp_text), 3) << line;
    ++pairs;
    const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
    const auto ours = zelto_desktop_lib::browse::encoding::euc_kr(bytes);
    if (std::string_view(cp_text) == "-") {
      if (!ours.text.starts_with(kFffd) || ours.clean) ++mismatches;
      continue;
    }
    ++mapped;
    const auto cp = static_cast<UChar32>(std::stoul(cp_text, nullptr, 16));
    icu::UnicodeString expected(cp);
    std::string want;
    expected.toUTF8String(want);
    if (ours.text != want || !ours.clean) {
      if (++mismatches < 10) ADD_FAILURE() << line << " gives " << ours.text;
    }
  }
  EXPECT_EQ(pairs, 126u * 190u);
  EXPECT_EQ(mapped, 17048u);
  EXPECT_EQ(mismatches, 0u);
}

std::string encode(const std::string& utf8, const char* codepage) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(utf8);
  const auto n = u.extract(0, u.length(), nullptr, 0, codepage);
  std::string out(static_cast<std::size_t>(n), '\0');
  u.extract(0, u.length(), out.data(), n, codepage);
  return out;
}

const std::string kFrench =
    "1\n00:00:01,000 --> 00:00:04,000\nÇa ne fait rien, je t'ai déjà dit que l'été était "
    "très chaud.\n\n2\n00:00:05,000 --> 00:00:08,000\nOù est le garçon ? Il a mangé des crêpes "
    "à la crème brûlée.\n\n3\n00:00:09,000 --> 00:00:12,000\nHélène préfère le théâtre.\n";
const std::string kJapanese =
    "1\n00:00:01,000 --> 00:00:04,000\nこんにちは、元気ですか？コーヒーを飲みましょう。\n\n2\n"
    "00:00:05,000 --> 00:00:08,000\nわたしの名前は田中です。どうぞよろしくお願いします。\n";
const std::string kChinese =
    "1\n00:00:01,000 --> 00:00:04,000\n你好，今天天气很好。我们一起去上学吧。\n\n2\n"
    "00:00:05,000 --> 00:00:08,000\n这是我的朋友，他叫王小明。他在北京工作。\n";
const std::string kKorean =
    "1\n00:00:01,000 --> 00:00:04,000\n안녕하세요, 오늘 날씨가 정말 좋네요.\n\n2\n"
    "00:00:05,000 --> 00:00:08,000\n저는 학생입니다. 한국어를 공부하고 있어요.\n";

TEST(DecodeText, OtherLegacyEncodingsComeBackAsWritten) {
  struct Legacy {
    std::string text;
    const char* codepage;
    std::string encoding;
  };
  const std::vector<Legacy> cases = {
      {kFrench, "windows-1252", "windows-1252"},
      {kJapanese, "Shift_JIS", "Shift_JIS"},
      {kChinese, "GBK", "gb18030"},
  };
  for (const auto& c : cases) {
    const std::string bytes = encode(c.text, c.codepage);
    ASSERT_FALSE(zelto_desktop_lib::browse::encoding::euc_kr(bytes).clean) << c.encoding;
    const auto d = decode_text(bytes);
    EXPECT_EQ(d.encoding, c.encoding);
    EXPECT_EQ(d.text, c.text) << c.encoding;
    // Cut inside the last character, as a 16 KiB read may cut it.
    const auto cut = decode_text(bytes.substr(0, bytes.size() - 2));
    EXPECT_EQ(cut.encoding, c.encoding);
  }

  // Korean with a stray byte stays Korean, the stray byte a U+FFFD.
  std::string korean = encode(kKorean, "windows-949");
  korean.insert(korean.find("\n\n"), "\xFF");
  const auto d = decode_text(korean);
  EXPECT_EQ(d.encoding, "EUC-KR");
  std::string want = kKorean;
  want.insert(want.find("\n\n"), kFffd);
  EXPECT_EQ(d.text, want);

  // Too few bytes above 0x7F to judge: EUC-KR as it comes.
  const std::string few = encode("déjà vu, été", "windows-1252");
  EXPECT_EQ(decode_text(few).encoding, "EUC-KR");
}

// GBK and EUC-JP pair their bytes in EUC-KR's ranges, so short texts decode as EUC-KR
// without a single error; uchardet is asked all the same.
TEST(DecodeText, CleanEucKrIsNotTakenForGranted) {
  const std::string chinese =
      "1\n00:00:01,000 --> 00:00:03,500\n你回来了？今天怎么这么晚？\n\n2\n00:00:04,000 --> "
      "00:00:06,500\n饭已经做好了，快来吃吧。\n\n3\n00:00:07,000 --> 00:00:09,500\n谢谢你，"
      "我真的饿坏了。\n";
  const std::string japanese = "1\n00:00:01,000 --> 00:00:04,000\nもしもし、聞こえますか？\n";
  struct Case {
    std::string text;
    const char* codepage;
    std::string encoding;
  };
  for (const Case& c : std::vector<Case>{{chinese, "GBK", "gb18030"},
                                         {kJapanese, "EUC-JP", "EUC-JP"},
                                         {japanese, "Shift_JIS", "Shift_JIS"}}) {
    const std::string bytes = encode(c.text, c.codepage);
    ASSERT_TRUE(zelto_desktop_lib::browse::encoding::euc_kr(bytes).clean) << c.encoding;
    const auto d = decode_text(bytes);
    EXPECT_EQ(d.encoding, c.encoding);
    EXPECT_EQ(d.text, c.text) << c.encoding;
  }
}

// Every Korean text of the interface's catalogue, alone and as subtitles of two, three and
// five cues, comes back as EUC-KR exactly as written.
TEST(DecodeText, KoreanTextsStayKorean) {
  std::vector<std::string> lines;
  std::istringstream file{std::string(zelto_i18n::catalogue_file(zelto_i18n::Locale::Korean))};
  for (std::string line; std::getline(file, line);) {
    const auto eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    std::string value = line.substr(eq + 3);
    if (value.find('{') != std::string::npos) continue;  // placeables are no subtitle text
    const auto korean = encode(value, "windows-949");
    // Text outside code page 949 (an arrow, an emoji) cannot be a Korean legacy file.
    if (zelto_desktop_lib::browse::encoding::euc_kr(korean).text != value) continue;
    if (zelto_desktop_lib::browse::encoding::euc_kr(korean).clean) lines.push_back(value);
  }
  std::size_t checked = 0;
  for (std::size_t cues : {1, 2, 3, 5}) {
    for (std::size_t first = 0; first + cues <= lines.size(); first += cues) {
      std::string srt;
      for (std::size_t k = 0; k < cues; ++k) {
        srt += std::to_string(k + 1) + "\n00:00:0" + std::to_string(k) + ",000 --> 00:00:0" +
               std::to_string(k + 1) + ",000\n" + lines[first + k] + "\n\n";
      }
      const auto d = decode_text(encode(srt, "windows-949"));
      if (d.encoding == "UTF-8") continue;  // no Hangul in these lines
      ++checked;
      EXPECT_EQ(d.encoding, "EUC-KR") << srt;
      EXPECT_EQ(d.text, srt);
    }
  }
  EXPECT_GT(checked, 500u);
}

class ReadText : public BrowseFixture {};

TEST_F(ReadText, ReadsTheFirstMebibyteAndSaysWhenThereIsMore) {
  using zelto_desktop_lib::browse::kTextLimit;
  using zelto_desktop_lib::browse::read_text;
  write(at("exact.txt"), std::string(kTextLimit, 'a'));
  write(at("more.txt"), std::string(kTextLimit + 1, 'a'));
  write(at("cut.txt"), std::string(kTextLimit - 1, 'a') + "가");
  write(at("mark.txt"), "\xFF\xFE"_b);

  auto exact = read_text(at("exact.txt"));
  ASSERT_TRUE(exact);
  EXPECT_FALSE(exact->truncated);
  EXPECT_EQ(exact->text.size(), kTextLimit);

  auto more = read_text(at("more.txt"));
  ASSERT_TRUE(more);
  EXPECT_TRUE(more->truncated);
  EXPECT_EQ(more->text, std::string(kTextLimit, 'a'));

  auto cut = read_text(at("cut.txt"));
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->truncated);
  EXPECT_EQ(cut->encoding, "UTF-8");
  EXPECT_EQ(cut->text, std::string(kTextLimit - 1, 'a'));

  auto r = ok("read_text", {{"path", at("mark.txt")}});
  EXPECT_EQ(r.dump(), R"({"text":"","truncated":false,"encoding":"UTF-16LE"})");
}

TEST_F(ReadText, AnythingButARegularFileFailsAtOnce) {
  fs::create_directories(at("folder"));
  ASSERT_EQ(::mkfifo(at("pipe.txt").c_str(), 0644), 0);
  fs::create_symlink(at("pipe.txt"), at("link.txt"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = at("sock.txt");
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  const std::vector<std::pair<std::string, std::string>> cases = {
      {at("folder"), "Is a directory"},       {at("pipe.txt"), "not a regular file"},
      {at("link.txt"), "not a regular file"}, {sock_path, "not a regular file"},
      {"/dev/zero", "not a regular file"},    {at("missing.txt"), "No such file or directory"},
  };
  for (const auto& [path, detail] : cases) {
    const auto started = std::chrono::steady_clock::now();
    Answer a = call("read_text", {{"path", path}});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << path;
    ASSERT_EQ(a.kind, Answer::Kind::api_error) << path;
    EXPECT_EQ(a.error.code, "scan-failed");
    EXPECT_EQ(a.error.detail, detail) << path;
  }
  ::close(sock);
}

}  // namespace
