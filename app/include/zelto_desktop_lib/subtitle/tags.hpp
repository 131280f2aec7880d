// What a subtitle's file name says about it: language, hearing-impaired, forced.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::subtitle {

struct Tags {
  std::optional<std::string> lang;  // a code of kLanguages
  bool sdh = false;                 // for the deaf and hard of hearing
  bool forced = false;              // covers only the foreign-language parts
};

struct Language {
  std::string_view code;
  std::string_view aliases;  // separated by single spaces
};

// The languages a name can carry, in the order that decides ties. An alias of at most
// three ASCII bytes is a code alias; every other alias is a language name.
inline constexpr std::array<Language, 47> kLanguages = {{
    {"ko", "kor korean 한국어 한글 한국"},
    {"en", "eng english"},
    {"ja", "jpn jap japanese 日本語"},
    {"zh", "chi zho chs cht chinese 中文 简体 繁體 繁体"},
    {"es", "spa spanish español espanol"},
    {"pt", "por portuguese português portugues"},
    {"fr", "fre fra french français francais"},
    {"de", "ger deu german deutsch"},
    {"it", "ita italian"},
    {"ru", "rus russian"},
    {"ar", "ara arabic"},
    {"cs", "cze ces czech"},
    {"da", "dan danish"},
    {"nl", "dut nld dutch"},
    {"fi", "fin finnish"},
    {"el", "gre ell greek"},
    {"he", "heb hebrew"},
    {"hi", "hin hindi"},
    {"hu", "hun hungarian"},
    {"id", "ind indonesian"},
    {"kn", "kan kannada"},
    {"ml", "mal malayalam"},
    {"ms", "may msa malay"},
    {"no", "nor nob norwegian"},
    {"pl", "pol polish"},
    {"sv", "swe swedish"},
    {"ta", "tam tamil"},
    {"te", "tel telugu"},
    {"th", "tha thai"},
    {"tr", "tur turkish"},
    {"vi", "vie vietnamese"},
    {"uk", "ukr ukrainian"},
    {"ro", "rum ron romanian"},
    {"bg", "bul bulgarian"},
    {"hr", "hrv croatian"},
    {"sr", "srp serbian"},
    {"sk", "slo slk slovak"},
    {"sl", "slv slovenian"},
    {"fa", "per fas persian"},
    {"bn", "ben bengali"},
    {"ca", "cat catalan"},
    {"et", "est estonian"},
    {"lv", "lav latvian"},
    {"lt", "lit lithuanian"},
    {"is", "ice isl icelandic"},
    {"ur", "urd urdu"},
    {"fil", "fil filipino tagalog tgl"},
}};

// The language of a token list: first a token that is a language name (first token,
// then first row, wins); else the last token that is not noise, looked up as a two-letter
// code or a code alias; a two-letter token found in no row gives way to the token before
// it (a region, as in pt.br). "hi" is noise only when `strict`.
std::optional<std::string> pick_language(const std::vector<std::string>& tokens, bool strict);

// The tags of a name's text: tokens split at space + , - . [ ] _ ( ), lower-cased.
// "hi" marks hearing-impaired only beside a language found without it; otherwise it may
// be Hindi.
Tags parse_tags(std::string_view text);

}  // namespace zelto_desktop_lib::subtitle
