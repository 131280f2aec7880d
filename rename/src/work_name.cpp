/*
 * Takes a file name apart into facts and turns those facts into naming fields. read_name strips a
 * leading number code, looks for a document type word, and tries the name as a dash-separated ISO
 * code list. Failing that, it splits the name into groups, pulls out versions, statuses and dates,
 * and gives the remaining groups their roles by position. The pieces handled on the way are views
 * into the caller's text, copied into strings when they become facts. set_name_fields then writes
 * the facts that were found, while doctype_of_file works separately, from the extension or the
 * kind of file.
 */
#include "zelto_rename/work_name.hpp"

#include "text.hpp"
#include "zelto_rename/work.hpp"

#include <zelto_scan/kind.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace zelto_rename::work {

namespace {

// A word and the value it stands for.
struct Keyword {
  std::string_view word;
  std::string_view label;
};

// English words are matched whole (after camelCase splitting, lower case); Korean ones
// anywhere in the name, since Korean writes compounds without spaces.
constexpr std::array<Keyword, 44> kEnglishDoctypes{{
    {"minutes", "Minutes"},    {"memo", "Memo"},
    {"report", "Report"},      {"proposal", "Proposal"},
    {"quote", "Quote"},        {"quotation", "Quote"},
    {"estimate", "Quote"},     {"invoice", "Invoice"},
    {"receipt", "Receipt"},    {"contract", "Contract"},
    {"agreement", "Contract"}, {"spec", "Spec"},
    {"specs", "Spec"},         {"specification", "Spec"},
    {"manual", "Manual"},      {"guide", "Manual"},
    {"handbook", "Manual"},    {"plan", "Plan"},
    {"agenda", "Agenda"},      {"letter", "Letter"},
    {"notes", "Notes"},        {"note", "Notes"},
    {"resume", "Resume"},      {"cv", "Resume"},
    {"form", "Form"},          {"schedule", "Schedule"},
    {"timetable", "Schedule"}, {"calc", "Calc"},
    {"calculation", "Calc"},   {"calculations", "Calc"},
    {"survey", "Survey"},      {"questionnaire", "Survey"},
    {"drawing", "Drawing"},    {"drawings", "Drawing"},
    {"model", "Model"},        {"memorandum", "Memo"},
    {"reports", "Report"},     {"invoices", "Invoice"},
    {"receipts", "Receipt"},   {"contracts", "Contract"},
    {"proposals", "Proposal"}, {"letters", "Letter"},
    {"forms", "Form"},         {"plans", "Plan"},
}};

// Where two words start at the same place in a name, the earlier row wins, so "견적서" stands before
// "견적" and "계획서" before "계획". Keep a longer word ahead of its own beginning when adding rows.
constexpr std::array<Keyword, 30> kKoreanDoctypes{{
    {"회의록", "Minutes"},  {"메모", "Memo"},        {"보고서", "Report"},  {"리포트", "Report"},
    {"제안서", "Proposal"}, {"기획서", "Proposal"},  {"견적서", "Quote"},   {"견적", "Quote"},
    {"청구서", "Invoice"},  {"인보이스", "Invoice"}, {"영수증", "Receipt"}, {"계약서", "Contract"},
    {"사양서", "Spec"},     {"명세서", "Spec"},      {"매뉴얼", "Manual"},  {"설명서", "Manual"},
    {"계획서", "Plan"},     {"계획", "Plan"},        {"안건", "Agenda"},    {"공문", "Letter"},
    {"서신", "Letter"},     {"노트", "Notes"},       {"이력서", "Resume"},  {"양식", "Form"},
    {"신청서", "Form"},     {"일정표", "Schedule"},  {"계산서", "Calc"},    {"설문", "Survey"},
    {"도면", "Drawing"},    {"모델", "Model"},
}};

// These are compared with a whole word, not searched for inside one, so a compound such as "최종보고서"
// is no status.
constexpr std::array<Keyword, 19> kStatusWords{{
    {"final", "FINAL"},    {"draft", "DRAFT"},      {"review", "REVIEW"}, {"최종", "FINAL"},
    {"최종본", "FINAL"},   {"최종안", "FINAL"},     {"최최종", "FINAL"},  {"진짜최종", "FINAL"},
    {"최종수정", "FINAL"}, {"최종수정본", "FINAL"}, {"완성본", "FINAL"},  {"초안", "DRAFT"},
    {"가안", "DRAFT"},     {"임시", "DRAFT"},       {"검토", "REVIEW"},   {"검토본", "REVIEW"},
    {"검토중", "REVIEW"},  {"수정", "REVIEW"},      {"수정본", "REVIEW"},
}};

// Empty pieces are kept: "a__b" split on "_" gives "a", "" and "b". The separator must not be
// empty, or the search would stay at the same place for ever.
std::vector<std::string_view> split_on(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (;;) {
    const auto at = s.find(sep, from);
    // With no separator left, the count is huge and substr clamps it to the rest of the text.
    out.push_back(s.substr(from, at - from));
    if (at == std::string_view::npos) break;
    from = at + sep.size();
  }
  return out;
}

std::vector<std::string_view> words_of(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  // npos means that no word is open; otherwise this is the byte where the current word began.
  std::size_t start = std::string_view::npos;
  while (i < s.size()) {
    const std::size_t at = i;
    const bool white = text::is_white(text::next_char(s, i));
    if (white && start != std::string_view::npos) {
      out.push_back(s.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!white && start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

// "v2.0", "ver3", "version 2" is two words and not read; "rev1"; gives "major[.minor]".
std::optional<std::string> version_of(std::string_view word) {
  const std::string w = text::ascii_lower(word);
  // Longer prefixes come first because the first match decides. If "v" were tried before "ver",
  // "ver3" would leave "er3" and be refused.
  for (std::string_view prefix : {"version", "ver", "rev", "v"}) {
    if (!w.starts_with(prefix)) continue;
    std::string_view rest = std::string_view(w).substr(prefix.size());
    if (rest.starts_with('.')) rest.remove_prefix(1);
    const auto dot = rest.find('.');
    const auto major = rest.substr(0, dot);
    // Words that merely begin like a version end here: "review" matches "rev", leaves "iew" and
    // gives nothing, which lets take_marker go on to read it as a status.
    if (major.empty() || !text::all_ascii_digits(major)) return std::nullopt;
    if (dot == std::string_view::npos) return std::string(major);
    const auto minor = rest.substr(dot + 1);
    // A third part is refused too: in "v1.2.3" the minor part is "2.3", which is not digits alone.
    if (minor.empty() || !text::all_ascii_digits(minor)) return std::nullopt;
    return std::string(rest);
  }
  return std::nullopt;
}

std::optional<std::string_view> status_of(std::string_view word) {
  const std::string w = text::ascii_lower(word);
  for (const auto& s : kStatusWords) {
    // The label is a view of a literal in the table, so it stays valid after the local copy w is
    // gone.
    if (w == s.word) return s.label;
  }
  // final1, final02
  if (w.size() >= 6 && w.size() <= 7 && w.starts_with("final") &&
      text::all_ascii_digits(std::string_view(w).substr(5))) {
    return std::string_view("FINAL");
  }
  return std::nullopt;
}

std::optional<DateTime> date_of(std::string_view word) {
  if (word.empty()) return std::nullopt;
  // Words holding anything but digits and date separators are turned away before DateTime::parse
  // sees them, so ordinary words are not offered to it as dates.
  for (char c : word) {
    if (!text::is_ascii_digit(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_' &&
        c != '/') {
      return std::nullopt;
    }
  }
  // "20230512" is respelled "2023-05-12" before parsing.
  if (word.size() == 8 && text::all_ascii_digits(word)) {
    std::string spaced(word.substr(0, 4));
    spaced += '-';
    spaced += word.substr(4, 2);
    spaced += '-';
    spaced += word.substr(6, 2);
    return DateTime::parse(spaced);
  }
  return DateTime::parse(word);
}

std::optional<std::string_view> doctype_word(std::string_view group) {
  // ASCII lowering does not touch Korean text, but the Korean table is compared with the group as
  // written all the same.
  const std::string w = text::ascii_lower(group);
  for (const auto& k : kEnglishDoctypes) {
    if (w == k.word) return k.label;
  }
  for (const auto& k : kKoreanDoctypes) {
    if (group == k.word) return k.label;
  }
  return std::nullopt;
}

// English word pieces: camelCase humps, letter runs and digit runs, in lower case.
std::vector<std::string> humps(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  char prev = 0;
  for (char c : s) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    // A digit, a separator or a byte of a non-ASCII character closes the piece, so "Memo2Final"
    // gives "memo" and "final".
    if (!upper && !lower) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      prev = 0;
      continue;
    }
    // A new hump needs a capital straight after a small letter. "BudgetPlan" becomes "budget" and
    // "plan", while a run of capitals stays in one piece with the letters that follow it.
    if (upper && prev >= 'a' && prev <= 'z' && !cur.empty()) {
      out.push_back(cur);
      cur.clear();
    }
    cur += lower ? c : static_cast<char>(c - 'A' + 'a');
    prev = c;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The first keyword in the name: English words in order, then Korean text.
std::optional<std::string_view> doctype_in(std::string_view name) {
  // The outer loop follows the name, so the word that comes first in the name wins, whatever its
  // row in the table. An English match also beats a Korean one standing earlier in the name.
  for (const auto& piece : humps(name)) {
    for (const auto& k : kEnglishDoctypes) {
      if (piece == k.word) return k.label;
    }
  }
  std::size_t best = std::string_view::npos;
  std::optional<std::string_view> label;
  for (const auto& k : kKoreanDoctypes) {
    const auto at = name.find(k.word);
    // A word that is absent gives npos, which is never below best, so it cannot replace a match.
    // The strict comparison keeps the earlier row on a tie.
    if (at < best) {
      best = at;
      label = k.label;
    }
  }
  return label;
}

std::string_view trim_edges(std::string_view s) {
  auto edge = [](char32_t c) {
    constexpr std::u32string_view kEdges = U"+,-._\u00B7~";
    return text::is_white(c) || kEdges.find(c) != std::u32string_view::npos;
  };
  for (;;) {
    std::size_t i = 0;
    if (s.empty() || !edge(text::next_char(s, i))) break;
    s.remove_prefix(i);
  }
  while (!s.empty()) {
    // The last character may be several bytes long, as the middle dot is, so the start is found by
    // stepping back over UTF-8 continuation bytes. Cutting one byte at a time would leave half a
    // character.
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t i = start;
    if (!edge(text::next_char(s, i))) break;
    s = s.substr(0, start);
  }
  return s;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

// Takes a version, status or date word into the facts; false when it is none of them.
bool take_marker(std::string_view word, NameFacts& facts) {
  if (auto v = version_of(word)) {
    // The first value found is kept, yet a repeated marker still answers true so that it leaves
    // the text. In "Report v1 v2" the words are taken from the back: version becomes "2" and "v1"
    // is dropped.
    if (!facts.version) facts.version = std::move(*v);
    return true;
  }
  if (auto s = status_of(word)) {
    if (!facts.status) facts.status = std::string(*s);
    return true;
  }
  if (auto d = date_of(word)) {
    if (!facts.date) facts.date = *d;
    return true;
  }
  return false;
}

bool read_iso(std::string_view name, NameFacts& facts) {
  if (std::any_of(name.begin(), name.end(), [](char c) { return c == ' ' || c == '_'; })) {
    return false;
  }
  const auto codes = split_on(name, "-");
  // With at least seven codes, codes[0] and codes[4] below are in range.
  if (codes.size() < 7) return false;
  for (auto code : codes) {
    if (!text::ascii_code(code, 1, 6)) return false;
  }
  facts.iso_candidate = std::string(codes[0]);
  // A fifth code missing from kTypeCodes leaves type_code unset, but the name still counts as an
  // ISO name.
  if (std::find(kTypeCodes.begin(), kTypeCodes.end(), codes[4]) != kTypeCodes.end()) {
    facts.type_code = std::string(codes[4]);
  }
  return true;
}

// A leading "AC.ID" followed by the end, white space, "_" or "-"; answers the rest.
std::string_view read_jd(std::string_view name, NameFacts& facts) {
  if (name.size() < 5 || !text::all_ascii_digits(name.substr(0, 2)) || name[2] != '.' ||
      !text::all_ascii_digits(name.substr(3, 2))) {
    return name;
  }
  std::string_view rest = name.substr(5);
  if (!rest.empty()) {
    std::size_t i = 0;
    const char32_t next = text::next_char(rest, i);
    // "12.34 Budget" gives jd "12.34" and the rest "Budget". In "12.345" the next character is
    // "5", so the name is answered whole and jd stays unset.
    if (!text::is_white(next) && next != '_' && next != '-') return name;
  }
  facts.jd = std::string(name.substr(0, 5));
  return trim_edges(rest);
}

}  // namespace

NameFacts read_name(std::string_view stem) {
  NameFacts facts;
  std::string_view name = read_jd(text::trim(stem), facts);
  // This comes before the ISO test because that path returns early; names of both sorts thus get
  // their document type. The number code is already gone from the text searched.
  if (auto d = doctype_in(name)) facts.doctype = std::string(*d);
  if (read_iso(name, facts)) return facts;

  // " - " takes precedence over "_", so underscores in a dashed name stay inside their groups. A
  // name with neither separator is a single group.
  const bool dashed = name.find(" - ") != std::string_view::npos;
  const bool underscored = !dashed && name.find('_') != std::string_view::npos;
  auto groups =
      dashed ? split_on(name, " - ") : (underscored ? split_on(name, "_") : std::vector{name});
  std::vector<std::string> rest;
  std::string_view leading_type;
  bool last_is_rest = false;
  // The reference matters: the trimmed view is stored back, and the address is compared with
  // groups.front() below to recognise the first group.
  for (auto& group : groups) {
    group = text::trim(group);
    // Reset for each group, so that a marker, an empty group or a type code at the end of the name
    // leaves it false and the group before it is not mistaken for initials.
    last_is_rest = false;
    if (group.empty()) continue;
    if (take_marker(group, facts)) continue;
    if (std::find(kTypeCodes.begin(), kTypeCodes.end(), group) != kTypeCodes.end()) {
      if (!facts.type_code) facts.type_code = std::string(group);
      continue;
    }
    // A leading document type ("Memo_BudgetReview") is the type, not the project, unless
    // nothing else is left to name the document.
    if (&group == &groups.front() && groups.size() > 1 && doctype_word(group)) {
      leading_type = group;
      continue;
    }
    // Trailing words may be a version, status or date. Both loops stop at one word, so they cannot
    // empty the group and front() and back() stay usable below.
    auto words = words_of(group);
    while (words.size() > 1 && take_marker(words.back(), facts)) words.pop_back();
    // At the front just a date is taken, so "Final report" keeps its first word. The test comes
    // first because take_marker would also accept a version or a status.
    while (words.size() > 1 && date_of(words.front())) {
      take_marker(words.front(), facts);
      words.erase(words.begin());
    }
    // The words keep the text between them as written.
    const auto begin = words.front().data() - group.data();
    // The words are views into group, so subtracting the data pointers gives byte offsets within
    // it.
    const auto end = words.back().data() + words.back().size() - group.data();
    const auto kept = trim_edges(
        group.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
    // A group made up of edge characters, such as "~", names nothing and is dropped.
    if (kept.empty()) continue;
    rest.emplace_back(kept);
    last_is_rest = true;
  }
  // In "Memo_v2" the version is taken out and the type is all that is left, so "Memo" becomes the
  // subject.
  if (rest.empty() && !leading_type.empty()) rest.emplace_back(leading_type);
  if (groups.size() > 1 && last_is_rest && rest.size() > 1) {
    const auto& last = rest.back();
    // Two to four ASCII capitals in the last group are initials, provided another group remains:
    // "Harbor_Budget_KJW" gives project "Harbor", subject "Budget" and initials "KJW".
    if (last.size() >= 2 && last.size() <= 4 &&
        std::all_of(last.begin(), last.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      facts.initials = last;
      rest.pop_back();
    }
  }
  // "Client A - Tower - Lobby - East" gives client "Client A", project "Tower" and subject "Lobby
  // - East".
  if (dashed && rest.size() >= 3) {
    facts.client = rest[0];
    facts.project = rest[1];
    facts.subject = join({rest.begin() + 2, rest.end()}, " - ");
  } else if ((dashed || underscored) && rest.size() >= 2) {
    // A name split on underscores gets no client however many groups it has: "Harbor_North_Budget"
    // gives project "Harbor" and subject "North_Budget".
    facts.project = rest[0];
    facts.subject = join({rest.begin() + 1, rest.end()}, dashed ? " - " : "_");
  } else if (!rest.empty()) {
    facts.subject = rest[0];
  }
  // Outside the ISO path the project doubles as the candidate, and it stays unset when there is no
  // project.
  facts.iso_candidate = facts.project;
  return facts;
}

std::string_view doctype_of_file(std::string_view name, std::string_view ext, bool is_dir) {
  if (is_dir) return "Folder";
  constexpr std::array<Keyword, 37> kByExt{{
      {"doc", "Doc"},       {"docx", "Doc"},    {"docm", "Doc"},    {"dot", "Doc"},
      {"dotx", "Doc"},      {"odt", "Doc"},     {"ott", "Doc"},     {"rtf", "Doc"},
      {"hwp", "Doc"},       {"hwpx", "Doc"},    {"pages", "Doc"},   {"xls", "Sheet"},
      {"xlsx", "Sheet"},    {"xlsm", "Sheet"},  {"xltx", "Sheet"},  {"ods", "Sheet"},
      {"ots", "Sheet"},     {"csv", "Sheet"},   {"tsv", "Sheet"},   {"numbers", "Sheet"},
      {"ppt", "Slides"},    {"pptx", "Slides"}, {"pptm", "Slides"}, {"pps", "Slides"},
      {"ppsx", "Slides"},   {"potx", "Slides"}, {"odp", "Slides"},  {"otp", "Slides"},
      {"key", "Slides"},    {"pdf", "PDF"},     {"txt", "Text"},    {"md", "Text"},
      {"markdown", "Text"}, {"log", "Text"},    {"eml", "Mail"},    {"msg", "Mail"},
      {"mbox", "Mail"},
  }};
  // The comparison is exact, so ext matches when it is lower case and has no dot. The table is
  // asked before kind::of, which sees just the extensions not listed here.
  for (const auto& e : kByExt) {
    if (ext == e.word) return e.label;
  }
  using zelto_scan::kind::Kind;
  switch (zelto_scan::kind::of(name, 0)) {
    case Kind::image:
    case Kind::raw:
      return "Image";
    case Kind::video:
      return "Video";
    case Kind::audio:
      return "Audio";
    case Kind::archive:
      return "Archive";
    default:
      return "File";
  }
}

void set_name_fields(Fields& fields, const NameFacts& f) {
  // A fact that was not found leaves its field as it was instead of clearing it.
  auto put = [&](std::string_view name, const std::optional<std::string>& v) {
    if (v) fields.set(name, *v);
  };
  put("project", f.project);
  put("client", f.client);
  put("subject", f.subject);
  put("topic", f.subject);
  if (f.version) version_fields(fields, *f.version);
  put("status", f.status);
  put("doctype", f.doctype);
  put("type_code", f.type_code);
  if (f.jd) {
    fields.set("jd", *f.jd);
    // "12.34" gives jd_ac "12" and jd_id "34".
    fields.set("jd_ac", f.jd->substr(0, 2));
    fields.set("jd_id", f.jd->substr(3, 2));
  }
  // The result can be ignored: a candidate that does not make a project code sets none of the ISO
  // fields.
  if (f.iso_candidate) set_iso_project(fields, *f.iso_candidate);
}

}  // namespace zelto_rename::work
