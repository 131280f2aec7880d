/*
 * Takes file name stems apart, for films and documents in parse_name() and for music in
 * parse_track_name(). The first cuts a date out of the characters, splits the rest into tokens,
 * gives each a class by its own text and then lets later passes revise classes by position. Tokens
 * that are still words at the end make up the title. The passes communicate through the token
 * vector alone and rely on the order in which parse_name() runs them.
 */
#include "zelto_rename/name.hpp"

#include "text.hpp"

#include <array>
#include <vector>

namespace zelto_rename::name {

namespace {

constexpr char32_t kCut = 0x01;  // stands where a date was cut out; a separator

bool digit(char32_t c) {
  return c >= '0' && c <= '9';
}

// ---- dates and times in names ----------------------------------------------------------

struct Chars {
  const std::u32string& s;

  // Past the end this gives 0, which is neither a digit nor one of the separators, so matchers can
  // look ahead freely.
  char32_t at(std::size_t i) const { return i < s.size() ? s[i] : 0; }
  // The length of the digit run starting at i.
  std::size_t run(std::size_t i) const {
    std::size_t n = 0;
    while (i + n < s.size() && digit(s[i + n])) ++n;
    return n;
  }
  // The number written by the `n` digits at i.
  unsigned num(std::size_t i, std::size_t n) const {
    // Does no checking of its own: the caller must have made sure with run() that `n` digits are
    // there.
    unsigned v = 0;
    for (std::size_t k = 0; k < n; ++k) v = v * 10 + static_cast<unsigned>(s[i + k] - '0');
    return v;
  }
  bool is(std::size_t i, std::u32string_view set) const {
    return i < s.size() && set.find(s[i]) != std::u32string_view::npos;
  }
};

// Accepts real calendar days from 1900 to 2099, so a number such as 20230230 is not mistaken for a
// date.
std::optional<DateTime> date_of(unsigned y, unsigned mo, unsigned d) {
  if (y < 1900 || y > 2099 || mo < 1 || mo > 12) return std::nullopt;
  if (d < 1 || d > days_in_month(y, static_cast<std::uint8_t>(mo))) return std::nullopt;
  DateTime out;
  out.year = static_cast<std::int32_t>(y);
  out.month = static_cast<std::uint8_t>(mo);
  out.day = static_cast<std::uint8_t>(d);
  return out;
}

// Writes nothing unless all three values are in range, so after a failure the caller's date is
// still without a time.
bool with_time(DateTime& dt, unsigned h, unsigned mi, unsigned s) {
  if (h > 23 || mi > 59 || s > 59) return false;
  dt.hour = static_cast<std::uint8_t>(h);
  dt.minute = static_cast<std::uint8_t>(mi);
  dt.second = static_cast<std::uint8_t>(s);
  return true;
}

// `length` is the number of characters to remove, counted from the first digit of the date.
struct Cut {
  std::size_t length = 0;
  DateTime date;
};

// "2023-05-12", optionally followed by " 14.30.22" or "_143022".
std::optional<Cut> dashed_date(const Chars& c, std::size_t i) {
  const char32_t sep = c.at(i + 4);
  // Both separators must be the same, so "2023-05.12" is no date. The run of exactly two digits at
  // the end keeps "2023-05-123" out.
  if (!c.is(i + 4, U"-._") || c.run(i + 5) != 2 || c.at(i + 7) != sep || c.run(i + 8) != 2) {
    return std::nullopt;
  }
  auto date = date_of(c.num(i, 4), c.num(i + 5, 2), c.num(i + 8, 2));
  if (!date) return std::nullopt;
  Cut cut{10, *date};
  const std::size_t t = i + 11;
  // From here on a date is certain. If the time turns out malformed or out of range, the 10
  // characters of the date are still cut and the remainder stays in the name.
  if (!c.is(i + 10, U" -T_")) return cut;
  if (c.run(t) == 2 && c.is(t + 2, U":-._")) {
    const char32_t tsep = c.at(t + 2);
    if (c.run(t + 3) == 2 && c.at(t + 5) == tsep && c.run(t + 6) == 2 &&
        with_time(cut.date, c.num(t, 2), c.num(t + 3, 2), c.num(t + 6, 2))) {
      // 10 for the date, 1 for the gap and 8 for "14.30.22"; the packed form below has 6 digits
      // and makes 17.
      cut.length = 19;
    }
  } else if (c.run(t) == 6 && with_time(cut.date, c.num(t, 2), c.num(t + 2, 2), c.num(t + 4, 2))) {
    cut.length = 17;
  }
  return cut;
}

// "20230512", optionally followed by "_143022" or "-143022123".
std::optional<Cut> packed_date(const Chars& c, std::size_t i) {
  auto date = date_of(c.num(i, 4), c.num(i + 4, 2), c.num(i + 6, 2));
  if (!date) return std::nullopt;
  Cut cut{8, *date};
  if (!c.is(i + 8, U" -.T_")) return cut;
  const std::size_t t = i + 9;
  const std::size_t n = c.run(t);
  // Nine digits are a time with milliseconds, which are removed but not kept: "20230512-143022123"
  // is cut at 18 characters.
  if ((n == 6 || n == 9) && with_time(cut.date, c.num(t, 2), c.num(t + 2, 2), c.num(t + 4, 2))) {
    cut.length = 9 + n;
  }
  return cut;
}

// "20230512143022".
std::optional<Cut> stamp(const Chars& c, std::size_t i) {
  auto date = date_of(c.num(i, 4), c.num(i + 4, 2), c.num(i + 6, 2));
  if (!date) return std::nullopt;
  Cut cut{14, *date};
  // Unlike the forms with a gap, a bad time rejects the whole match, as cutting 8 of 14 digits
  // would tear one number apart.
  if (!with_time(cut.date, c.num(i + 8, 2), c.num(i + 10, 2), c.num(i + 12, 2))) {
    return std::nullopt;
  }
  return cut;
}

// Replaces the first date of the name (with its time) by one separator.
std::optional<DateTime> cut_date(std::u32string& s) {
  // Refers to `s` itself, so it must not be used with old positions once `s` has been changed; the
  // function returns right after the replacement.
  const Chars c{s};
  std::size_t i = 0;
  while (i < s.size()) {
    if (!digit(s[i])) {
      ++i;
      continue;
    }
    // The length of the whole digit run selects the format, and a run that fails is skipped
    // entirely. A date is therefore never found in the middle of a longer number.
    // "IMG_20230512_143022" becomes "IMG_" and the cut mark.
    const std::size_t n = c.run(i);
    std::optional<Cut> cut;
    if (n == 4) cut = dashed_date(c, i);
    if (n == 8) cut = packed_date(c, i);
    if (n == 14) cut = stamp(c, i);
    if (cut) {
      s.replace(i, cut->length, 1, kCut);
      return cut->date;
    }
    i += n;
  }
  return std::nullopt;
}

// ---- tokens ----------------------------------------------------------------------------

bool separator(char32_t c) {
  return text::is_white(c) || c == '[' || c == ']' || c == '{' || c == '}' || c == '(' ||
         c == ')' || c == '_' || c == '.' || c == kCut;
}

// `consumed` marks the numbers that continue a version, such as the 2 and 3 of "v1.2.3"; they stay
// out of the title like the version itself.
enum class Class { word, year, resolution, tag, version, status, consumed };

// `gap` holds the separators before the token, not those after it. `res` is filled for resolutions
// only.
struct Tok {
  std::string text;
  std::string lower;
  std::u32string gap;
  char bracket = 0;  // '(' or '[' when the token stands alone inside that pair
  Class cls = Class::word;
  std::uint16_t year = 0;
  std::string res;
};

std::vector<Tok> tokens_of(const std::u32string& s) {
  std::vector<Tok> out;
  std::u32string gap;
  std::size_t i = 0;
  while (i < s.size()) {
    if (separator(s[i])) {
      gap.push_back(s[i++]);
      continue;
    }
    const std::size_t start = i;
    while (i < s.size() && !separator(s[i])) ++i;
    Tok t;
    t.text = text::utf8(std::u32string_view(s).substr(start, i - start));
    t.lower = text::lower(t.text);
    t.gap = std::move(gap);
    gap.clear();
    // Both neighbours must be the matching brackets, so "(2019)" is marked but neither word of
    // "(final cut)" is.
    if (start > 0 && i < s.size()) {
      if (s[start - 1] == '(' && s[i] == ')') t.bracket = '(';
      if (s[start - 1] == '[' && s[i] == ']') t.bracket = '[';
    }
    out.push_back(std::move(t));
  }
  return out;
}

// ---- classes ---------------------------------------------------------------------------

bool digits(std::string_view s, std::size_t least, std::size_t most) {
  return s.size() >= least && s.size() <= most && text::all_ascii_digits(s);
}

// "v2", "rev12" and "ver003" match. More than three digits do not, so "v2023" remains an ordinary
// word.
bool is_version(std::string_view s) {
  for (std::string_view head : {"version", "ver", "rev", "v"}) {
    if (s.starts_with(head) && digits(s.substr(head.size()), 1, 3)) return true;
  }
  return false;
}

constexpr std::array<std::string_view, 12> kKoreanStatus = {
    "최종",   "수정",   "초안",   "가안",     "최종본",   "최종안",
    "최최종", "수정본", "완성본", "진짜최종", "최종수정", "최종수정본"};

bool is_status(std::string_view s) {
  if (s == "final" || s == "draft") return true;
  if (s.starts_with("final") && digits(s.substr(5), 1, 2)) return true;
  for (auto w : kKoreanStatus) {
    if (s == w) return true;
  }
  return false;
}

// Compared with lowercased tokens, so entries must be in lower case. Tags containing "-" can be
// listed because "-" does not separate tokens.
constexpr std::array<std::string_view, 35> kReleaseTags = {
    "bluray",   "blu-ray", "bdrip",  "brrip",  "bdremux",  "dvdrip", "dvdscr",
    "webrip",   "web-dl",  "webdl",  "hdtv",   "hdrip",    "hdcam",  "x264",
    "x265",     "h264",    "h265",   "hevc",   "xvid",     "divx",   "ac3",
    "eac3",     "aac",     "dts",    "10bit",  "hdr10",    "remux",  "repack",
    "한글자막", "무자막",  "무삭제", "고화질", "초고화질", "감독판", "우리말더빙"};

constexpr std::array<unsigned, 10> kLines = {240, 360, 480, 540, 576, 720, 1080, 1440, 2160, 4320};

// An unsigned decimal number with an optional leading "+".
std::optional<unsigned> number(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  // Nine digits at most, so the sum below fits in 32 bits.
  if (!digits(s, 1, 9)) return std::nullopt;
  unsigned v = 0;
  for (char c : s) v = v * 10 + static_cast<unsigned>(c - '0');
  return v;
}

// Resolution, release tag or episode number: the class and, for a resolution, its text.
std::optional<std::pair<Class, std::string>> media_word(std::string_view p) {
  if (p == "uhd" || p == "4k") return std::pair{Class::resolution, std::string("2160p")};
  if (p == "qhd") return std::pair{Class::resolution, std::string("1440p")};
  if (p == "fhd") return std::pair{Class::resolution, std::string("1080p")};
  if (p == "8k") return std::pair{Class::resolution, std::string("4320p")};
  if (p.ends_with('p') || p.ends_with('i')) {
    // The number must be a known line count: "720p" is a resolution, "100p" is not.
    if (auto n = number(p.substr(0, p.size() - 1))) {
      for (unsigned line : kLines) {
        if (*n == line) return std::pair{Class::resolution, std::string(p)};
      }
    }
  }
  // "1920x1080" is reduced to its height, "1080p". In "x264" nothing stands before the x, so it
  // falls through to the tag list.
  if (const auto x = p.find('x'); x != std::string_view::npos) {
    if (digits(p.substr(0, x), 3, 4) && digits(p.substr(x + 1), 3, 4)) {
      return std::pair{Class::resolution, std::string(p.substr(x + 1)) + "p"};
    }
  }
  for (auto tag : kReleaseTags) {
    if (p == tag) return std::pair{Class::tag, std::string()};
  }
  // Episode numbers such as "s01e02" count as tags, so they end the title without being reported.
  if (p.starts_with('s')) {
    const auto e = p.find('e');
    if (e != std::string_view::npos && digits(p.substr(1, e - 1), 1, 2) &&
        digits(p.substr(e + 1), 1, 3)) {
      return std::pair{Class::tag, std::string()};
    }
  }
  return std::nullopt;
}

// The order matters where texts overlap, and whatever matches nothing stays a word. Positions are
// not considered here; the passes after it do that.
void classify(Tok& t) {
  const std::string_view s = t.lower;
  if (is_version(s)) {
    t.cls = Class::version;
  } else if (is_status(s)) {
    t.cls = Class::status;
  } else if (digits(s, 4, 4) && number(s) >= 1900u && number(s) <= 2099u) {
    t.cls = Class::year;
    t.year = static_cast<std::uint16_t>(*number(s));
  } else {
    auto found = media_word(s);
    // Release names often hang a group name on the last tag, so "x265-GROUP" is tried again as
    // "x265". The whole token goes first, or "web-dl" would be cut to "web".
    if (!found) found = media_word(s.substr(0, s.find('-')));
    if (found) {
      t.cls = found->first;
      t.res = std::move(found->second);
    }
  }
}

bool short_number(const Tok& t) {
  return digits(t.text, 1, 3);
}

// Version numbers run on over ".2.3"; a trailing "(2)" is a copy number.
void version_runs(std::vector<Tok>& toks) {
  for (std::size_t i = 0; i < toks.size(); ++i) {
    if (toks[i].cls != Class::version) continue;
    // "." separates tokens, so "v1.2.3" arrives as "v1", "2" and "3". The gap must be exactly one
    // dot: in "v1 2" the 2 stays a word.
    while (i + 1 < toks.size() && toks[i + 1].gap == U"." && short_number(toks[i + 1])) {
      toks[++i].cls = Class::consumed;
    }
  }
  // Up to three digits only, so a year in brackets at the end is left alone.
  if (!toks.empty() && toks.back().bracket == '(' && short_number(toks.back())) {
    toks.back().cls = Class::version;
  }
}

// Status words count only in the trailing run of versions and statuses, or in brackets.
void status_pass(std::vector<Tok>& toks) {
  bool trailing = true;
  for (std::size_t k = toks.size(); k-- > 0;) {
    Tok& t = toks[k];
    switch (t.cls) {
      case Class::version:
      case Class::consumed:
        break;
      case Class::status:
        // The first token is exempt, so a file called just "Final" keeps a title.
        if (trailing && k != 0) break;
        if (t.bracket) break;
        t.cls = Class::word;
        trailing = false;
        break;
      default:
        trailing = false;
        break;
    }
  }
}

// A bracketed year wins; else the last one that is not the first token.
std::optional<std::uint16_t> choose_year(std::vector<Tok>& toks) {
  std::optional<std::size_t> chosen;
  for (std::size_t k = 0; k < toks.size() && !chosen; ++k) {
    if (toks[k].cls == Class::year && toks[k].bracket) chosen = k;
  }
  // Stops before token 0, because a name that opens with a number is likely titled so. "2001 A
  // Space Odyssey 1968" gives the year 1968, and "1917" alone gives none.
  for (std::size_t k = toks.size(); k-- > 1 && !chosen;) {
    if (toks[k].cls == Class::year) chosen = k;
  }
  for (std::size_t k = 0; k < toks.size(); ++k) {
    // Years not chosen return to the title as words. With no choice made, `k != chosen` is true
    // for each index, so all of them do.
    if (toks[k].cls == Class::year && k != chosen) toks[k].cls = Class::word;
  }
  if (!chosen) return std::nullopt;
  return toks[*chosen].year;
}

// Tells the full stop of "Mr. Robot" from the dots that stand for spaces in "Mr.Robot": the gap
// must contain a dot and white space and nothing else.
bool dotted_space(std::u32string_view gap) {
  bool dot = false;
  bool white = false;
  for (char32_t c : gap) {
    if (c == '.') {
      dot = true;
    } else if (text::is_white(c)) {
      white = true;
    } else {
      return false;
    }
  }
  return dot && white;
}

// "-" is no separator, so a lone dash becomes a word and can end up at the edge of a title, as in
// "Name - 2019".
bool trim_char(char32_t c) {
  return text::is_white(c) || c == '+' || c == ',' || c == '-' || c == '~' || c == 0x2013 ||
         c == 0x2014;
}

// Joins the words from the first one up to the first year, resolution or tag after it.
// "Some.Movie.2019.1080p.BluRay" gives "Some Movie". Versions and statuses in between are skipped
// but do not end the title, and a name without words gives nullopt.
std::optional<std::string> title_of(const std::vector<Tok>& toks) {
  std::size_t first = toks.size();
  std::size_t end = toks.size();
  for (std::size_t k = 0; k < toks.size(); ++k) {
    const Class c = toks[k].cls;
    if (c == Class::word && first == toks.size()) first = k;
    const bool ends = c == Class::year || c == Class::resolution || c == Class::tag;
    if (ends && first != toks.size()) {
      end = k;
      break;
    }
  }
  std::string title;
  std::optional<std::size_t> last_word;
  for (std::size_t k = first; k < end; ++k) {
    if (toks[k].cls != Class::word) continue;
    // The gap is only meaningful if the previous token was kept too; after a skipped one a plain
    // space is used.
    if (last_word) title += (*last_word + 1 == k && dotted_space(toks[k].gap)) ? ". " : " ";
    title += toks[k].text;
    last_word = k;
  }
  auto chars = text::chars(title);
  std::size_t a = 0;
  std::size_t b = chars.size();
  while (a < b && trim_char(chars[a])) ++a;
  while (b > a && trim_char(chars[b - 1])) --b;
  if (a == b) return std::nullopt;
  return text::utf8(std::u32string_view(chars).substr(a, b - a));
}

}  // namespace

MediaName parse_name(std::string_view stem) {
  MediaName out;
  auto chars = text::chars(stem);
  // Must come before the split: "2023_05_12" would otherwise fall into three tokens, the first of
  // which looks like a year.
  out.date = cut_date(chars);
  auto toks = tokens_of(chars);
  for (auto& t : toks) classify(t);
  // Needs the classes from classify(), and must precede status_pass(): in "Report final (2)" the
  // copy number has to be a version already for "final" to count as trailing.
  version_runs(toks);
  status_pass(toks);
  out.year = choose_year(toks);
  for (const auto& t : toks) {
    if (t.cls == Class::resolution) {
      out.res = t.res;
      break;
    }
  }
  out.title = title_of(toks);
  return out;
}

TrackName parse_track_name(std::string_view stem) {
  TrackName out;
  std::string s(text::trim(stem));
  bool has_white = false;
  for (char32_t c : text::chars(s)) has_white = has_white || text::is_white(c);
  // Underscores are taken for spaces only in a name that has no real ones.
  if (!has_white) {
    for (char& c : s) {
      if (c == '_') c = ' ';
    }
  }

  std::string_view rest = s;
  std::size_t n = 0;
  while (n < rest.size() && n < 4 && text::is_ascii_digit(static_cast<unsigned char>(rest[n]))) ++n;
  if (n >= 1 && n <= 3) {
    const std::string_view after = rest.substr(n);
    std::size_t sep = 0;
    if (after.starts_with(". ")) {
      sep = 2;
    } else if (after.starts_with(" - ")) {
      sep = 3;
    } else if (after.starts_with('-') || after.starts_with('.')) {
      // A bare space is enough after two digits only: "07 Song" has a track number, but "7 Rings"
      // keeps its 7.
      sep = 1;
    } else if (n == 2 && after.starts_with(' ')) {
      sep = 1;
    }
    const auto tail = text::trim(after.substr(std::min(sep, after.size())));
    // If nothing follows the separator, the number is all there is and stays as the song, as in
    // "01.".
    if (sep && !tail.empty()) {
      out.track = static_cast<std::uint32_t>(*number(rest.substr(0, n)));
      rest = tail;
    }
  }

  // Splits at the first dash, so "Band - Song - Live" gives the song "Song - Live".
  if (const auto dash = rest.find(" - "); dash != std::string_view::npos) {
    const auto artist = text::trim(rest.substr(0, dash));
    const auto song = text::trim(rest.substr(dash + 3));
    if (!artist.empty() && !song.empty()) {
      out.artist = std::string(artist);
      out.song = std::string(song);
      return out;
    }
  }
  if (!rest.empty()) out.song = std::string(rest);
  return out;
}

}  // namespace zelto_rename::name
