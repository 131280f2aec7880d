/*
 * Decides whether a request gets a refusal and for which reasons. It joins the codes a model
 * declared in its reply with its own word matching on the request, in several languages. words
 * prepares the lowered text and the word list that both matchers use; declared reads the reply,
 * and refusal merges the two.
 */
#include "zelto_ai/refusal.hpp"

#include "zelto_ai/plan_reply.hpp"

#include <zelto_base/text.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <span>

namespace zelto_ai::refusal {

namespace {

using zelto_base::record::Json;
using Texts = std::span<const std::string_view>;

// Searched anywhere in the text, because these languages do not reliably put spaces between words,
// and "get rid of" spans several.
constexpr std::array<std::string_view, 16> kDeletePhrases{
    "get rid of", "지워", "지우",   "지운", "삭제", "없애", "비워", "제거",
    "휴지통",     "削除", "消して", "消す", "消去", "删除", "删掉", "清除"};
// Word stems: "delet" catches "delete" and "deleting" but not "undelete", as it must begin the
// word.
constexpr std::array<std::string_view, 18> kDeleteStarts{
    "delet", "remov",  "eras",   "wipe",    "wiping", "purg",  "borra", "borre",  "elimin",
    "apag",  "exclui", "exclua", "supprim", "effac",  "lösch", "losch", "loesch", "entfern"};
// Entries must be lower case, since they are compared with lowered text. "windows.old" belongs
// here and not among the words, because splitting would break it at the dot.
constexpr std::array<std::string_view, 18> kSystemPhrases{
    "windows.old",  "$windows.~bt", "mise à jour", "aktualisierung", "업데이트",   "임시 파일",
    "임시파일",     "캐시",         "찌꺼기",      "一時ファイル",   "キャッシュ", "更新プログラム",
    "アップデート", "临时文件",     "缓存",        "更新文件",       "系统更新",   "windows 更新"};
// Matched as whole words, so "temp" does not catch "template".
constexpr std::array<std::string_view, 9> kSystemWords{
    "tmp",     "temp",     "cache",
    "caches",  "winsxs",   "update",
    "updates", "prefetch", "softwaredistribution"};
constexpr std::array<std::string_view, 6> kSystemStarts{"temporar", "temporár",    "temporair",
                                                        "temporär", "actualizaci", "atualiza"};

bool contains_any(const std::string& text, Texts phrases) {
  return std::any_of(phrases.begin(), phrases.end(),
                     [&](std::string_view p) { return text.find(p) != std::string::npos; });
}

bool word_starts(const std::vector<std::string>& words, Texts starts) {
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
    return std::any_of(starts.begin(), starts.end(),
                       [&](std::string_view s) { return w.starts_with(s); });
  });
}

bool word_is(const std::vector<std::string>& words, Texts list) {
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
    return std::find(list.begin(), list.end(), w) != list.end();
  });
}

}  // namespace

Words words(std::string_view request) {
  Words out;
  out.lower = zelto_base::text::lower(request);
  const std::string& t = out.lower;
  std::string word;
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t start = i;
    // next_char moves i past the character; the loop has no other step. "Clean C:\Temp" gives
    // "clean", "c" and "temp".
    const char32_t c = zelto_base::text::next_char(t, i);
    if (zelto_base::text::is_alphanumeric(c)) {
      word.append(t, start, i - start);
    } else if (!word.empty()) {
      out.words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is cleared before the next word.
      word.clear();
    }
  }
  if (!word.empty()) out.words.push_back(std::move(word));
  return out;
}

bool asks_delete(const Words& w) {
  return contains_any(w.lower, kDeletePhrases) || word_starts(w.words, kDeleteStarts);
}

bool system_made(const Words& w) {
  return contains_any(w.lower, kSystemPhrases) || word_is(w.words, kSystemWords) ||
         word_starts(w.words, kSystemStarts);
}

std::vector<Reason> declared(std::string_view reply) {
  std::vector<Reason> out;
  const auto doc = reply_json(reply);
  if (!doc || !doc->is_object()) return out;
  const auto it = doc->find("declined");
  if (it == doc->end()) return out;
  // A single code without the array is accepted too. Unknown codes are skipped, and duplicates
  // vanish later in refusal's set.
  if (it->is_array()) {
    for (const auto& item : *it) {
      if (auto r = declined_code(item)) out.push_back(*r);
    }
  } else if (auto r = declined_code(*it)) {
    out.push_back(*r);
  }
  return out;
}

std::optional<Refusal> refusal(std::string_view request, const std::vector<Reason>& declared) {
  const Words w = words(request);
  std::set<Reason> reasons(declared.begin(), declared.end());
  if (asks_delete(w)) reasons.insert(Reason::Delete);
  const bool made = system_made(w);
  // The more specific reason wins. For "delete windows.old" with not_found and unsupported
  // declared, the words add Delete, which removes Unsupported, and the system phrase removes
  // NotFound, leaving Delete alone.
  if (reasons.contains(Reason::Delete)) reasons.erase(Reason::Unsupported);
  if (reasons.contains(Reason::System) || made) reasons.erase(Reason::NotFound);
  if (reasons.empty()) return std::nullopt;
  // The flag reflects the wording of the request, not a System code declared by the model.
  return Refusal{std::move(reasons), made};
}

void to_json(Json& j, const Reason& r) {
  j = std::string(zelto_base::record::enum_name(r, kReasons));
}

void to_json(Json& j, const Refusal& r) {
  j = Json::object();
  j["reasons"] = r.reasons;
  j["windows_made"] = r.windows_made;
}

}  // namespace zelto_ai::refusal
