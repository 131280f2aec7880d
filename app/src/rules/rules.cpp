/*
 * Keeps the user's own categories, folder rules and clue rules in a JSON store under the data
 * folder. Text read from the store goes through parse, then drop_stale_categories, then normalize,
 * and load answers empty rules when one of these steps fails. Saving reads the old store the same
 * way, under a file lock, to decide whether it is replaced or first moved aside. The normalized
 * clue rules finally become overrides on the built-in affinity map in classifier.
 */
#include "zelto_desktop_lib/rules/rules.hpp"

#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/view/intern.hpp"

#include <zelto_affinity/category.hpp>
#include <zelto_affinity/map.hpp>
#include <zelto_affinity/text.hpp>
#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_lock.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/json.hpp>

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace zelto_desktop_lib::rules {

namespace atext = zelto_affinity::text;
namespace category = zelto_affinity::category;
namespace record = zelto_base::record;

namespace {

// The first `n` Unicode characters of well-formed UTF-8 text.
std::string first_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  std::size_t count = 0;
  // next_char moves i past a whole character, so the cut never splits one: for "aéb" and n = 2, i
  // ends at 3 because "é" takes two bytes.
  while (i < s.size() && count < n) {
    atext::next_char(s, i);
    ++count;
  }
  return std::string(s.substr(0, i));
}

bool is_builtin(std::string_view id) {
  return category::from_id(id).has_value();
}

const Custom* find_custom(const std::vector<Custom>& custom, std::string_view id) {
  for (const auto& c : custom) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// Rules in order where a later rule with the same key replaces the earlier one and goes
// to the end; linear in the number of rules.
template <class Rule>
class Latest {
 public:
  // Adds the rule and answers how many distinct keys are kept.
  std::size_t put(std::string key, Rule rule) {
    // The index stored for a fresh key is the slot that the emplace_back below is about to fill,
    // so it has to be taken before the append.
    auto [it, fresh] = at_.try_emplace(std::move(key), slots_.size());
    if (!fresh) {
      // The old slot is emptied rather than erased, which keeps the indexes of the other keys
      // valid. Putting a, b, a leaves the slots (empty, b, a) and answers 2; take then yields b,
      // a.
      slots_[it->second].reset();
      it->second = slots_.size();
    }
    slots_.emplace_back(std::move(rule));
    return at_.size();
  }
  std::vector<Rule> take() {
    std::vector<Rule> out;
    out.reserve(at_.size());
    for (auto& s : slots_) {
      if (s) out.push_back(std::move(*s));
    }
    return out;
  }

 private:
  std::vector<std::optional<Rule>> slots_;
  std::unordered_map<std::string, std::size_t> at_;
};

std::filesystem::path store_path(const std::filesystem::path& data_dir) {
  return data_dir / kStoreName;
}

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path) {
  // The cap here is the one save checks before writing, so a store that save accepted is not too
  // large to be read back.
  return zelto_base::file_read::whole(path, kMaxStoreBytes);
}

// Accepts two shapes: an array of exactly three lists, or a record with named members. The first
// error ends the parse with its message, and no partly read rules are returned.
std::expected<Rules, std::string> parse(std::string_view text) {
  auto doc = zelto_base::json::parse(text);
  if (!doc) return std::unexpected(doc.error().message);
  Rules r;
  if (doc->kind == zelto_base::json::Kind::array) {
    // The three lists in member order, as older files hold them.
    if (doc->items.size() != 3) return std::unexpected("expected three lists");
    if (auto e = record::read_value(doc->items[0], r.custom); !e)
      return std::unexpected(e.error().message);
    if (auto e = record::read_value(doc->items[1], r.folders); !e)
      return std::unexpected(e.error().message);
    if (auto e = record::read_value(doc->items[2], r.clues); !e)
      return std::unexpected(e.error().message);
    return r;
  }
  if (auto e = read_record(*doc, r); !e) return std::unexpected(e.error().message);
  return r;
}

// An old file naming a category that no longer exists loses only those rules.
void drop_stale_categories(Rules& r) {
  // A rule without a category is not stale and stays. intern checks only the form of a custom id,
  // so a rule naming "u5" survives here even if no such custom category is defined; normalize then
  // refuses it.
  auto stale = [](const std::optional<std::string>& c) { return c && !intern(*c); };
  std::erase_if(r.folders, [&](const FolderRule& f) { return stale(f.category); });
  std::erase_if(r.clues, [&](const ClueRule& c) { return stale(c.category); });
}

std::expected<Rules, std::string> read_store(std::string_view text) {
  auto parsed = parse(text);
  if (!parsed) return parsed;
  // This has to run before normalize, which refuses the whole set for one unknown category where
  // this step gives up just the rules concerned.
  drop_stale_categories(*parsed);
  auto normal = normalize(std::move(*parsed));
  if (!normal) return std::unexpected(normal.error().debug());
  return *normal;
}

}  // namespace

// Accepts exactly "u1" to "u12", without leading zeros: "u0", "u01" and "u13" all fail. For three
// characters the second must be '1' and the third '0' to '2'.
bool is_custom_id(std::string_view id) {
  if (id.size() < 2 || id.size() > 3 || id[0] != 'u') return false;
  if (id[1] < '1' || id[1] > '9') return false;
  if (id.size() == 2) return true;
  return id[1] == '1' && id[2] >= '0' && id[2] <= '2';
}

std::optional<std::string_view> intern(std::string_view text) {
  // Text that is neither a built-in nor a well-formed custom id is turned away before it reaches
  // view::intern.
  if (!is_builtin(text) && !is_custom_id(text)) return std::nullopt;
  return view::intern(text);
}

std::string RulesError::debug() const {
  struct Visitor {
    std::string operator()(const TooMany& e) const {
      return "TooMany(\"" + std::string(e.list) + "\")";
    }
    std::string operator()(const UnknownCategory& e) const {
      return "UnknownCategory(\"" + e.category + "\")";
    }
    std::string operator()(const BadName&) const { return "BadName"; }
  };
  return std::visit(Visitor{}, v);
}

std::string_view RulesError::code() const {
  if (std::holds_alternative<TooMany>(v)) return "rules-too-many";
  if (std::holds_alternative<UnknownCategory>(v)) return "rules-unknown-category";
  return "rules-bad-name";
}

void sort_words(std::vector<std::string>& words) {
  std::sort(words.begin(), words.end());
}

// Works on its own copy and returns either a complete rule set or the first error. The order of
// the three parts matters: clue rules look up custom categories and add keywords to them, and
// folder rules may name a custom category, so the custom list has to be checked first.
std::expected<Rules, RulesError> normalize(Rules rules) {
  // 1. Custom categories.
  if (rules.custom.size() > kMaxCustom)
    return std::unexpected(RulesError{RulesError::TooMany{"custom"}});
  for (auto& c : rules.custom) {
    // Trimming comes before the cut, so leading spaces do not use up the allowed characters; a
    // name of spaces alone becomes empty and is refused.
    c.name = first_chars(atext::trim(c.name), kMaxNameChars);
    if (c.name.empty() || !is_custom_id(c.id))
      return std::unexpected(RulesError{RulesError::BadName{}});
    std::vector<std::string> kept;
    for (const auto& k : c.keywords) {
      // Duplicates are compared after trimming, lowering and cutting, so " Foo" and "foo" leave
      // one keyword. Empty ones are skipped without an error.
      std::string w = first_chars(atext::lower(atext::trim(k)), kMaxKeywordChars);
      if (w.empty() || std::find(kept.begin(), kept.end(), w) != kept.end()) continue;
      kept.push_back(std::move(w));
      // The limit counts kept keywords, not given ones; what follows is dropped silently.
      if (kept.size() == kMaxKeywords) break;
    }
    c.keywords = std::move(kept);
  }
  std::vector<std::string> ids;
  for (const auto& c : rules.custom) ids.push_back(c.id);
  // Sorting a copy of the ids puts equal ones side by side for adjacent_find and leaves the order
  // of the categories as the user has it.
  sort_words(ids);
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) {
    return std::unexpected(RulesError{RulesError::BadName{}});
  }

  // 2. Clue rules.
  Latest<ClueRule> clues;
  for (auto& clue : rules.clues) {
    clue.token = atext::lower(atext::trim(clue.token));
    if (clue.token.empty()) continue;
    // A clue pointing at a custom category is turned into a keyword of that category, and the clue
    // itself stays in the list with no category. Clues with a built-in category or none skip this
    // block.
    if (clue.category && !is_builtin(*clue.category)) {
      Custom* target = nullptr;
      for (auto& c : rules.custom) {
        if (c.id == *clue.category) target = &c;
      }
      // A token starting with '@' can't become a keyword, so it is refused together with ids that
      // no custom category has.
      if (clue.token.front() == '@' || target == nullptr) {
        return std::unexpected(RulesError{RulesError::UnknownCategory{*clue.category}});
      }
      // The keyword is made from a copy: "build/" adds the keyword "build", while the clue keeps
      // "build/" as its token.
      std::string word = clue.token;
      while (!word.empty() && word.back() == '/') word.pop_back();
      word = first_chars(word, kMaxKeywordChars);
      auto& kw = target->keywords;
      if (!word.empty() && kw.size() < kMaxKeywords &&
          std::find(kw.begin(), kw.end(), word) == kw.end()) {
        kw.push_back(std::move(word));
      }
      clue.category.reset();
    }
    // The key needs its own copy because the same call moves the clue, and its token with it, into
    // the list.
    std::string token = clue.token;
    // Kept clues only grow in number, so the list is refused as soon as it is too long.
    if (clues.put(std::move(token), std::move(clue)) > kMaxClues)
      return std::unexpected(RulesError{RulesError::TooMany{"clues"}});
  }
  rules.clues = clues.take();

  // 3. Folder rules.
  Latest<FolderRule> folders;
  for (auto& rule : rules.folders) {
    // The path is replaced by its cache key before it serves as the map key, so two spellings that
    // give the same key count as one rule and the later one wins.
    rule.path = cache::key(atext::trim(rule.path));
    if (rule.path.empty()) continue;
    if (rule.category && !is_builtin(*rule.category) &&
        find_custom(rules.custom, *rule.category) == nullptr) {
      return std::unexpected(RulesError{RulesError::UnknownCategory{*rule.category}});
    }
    std::string path = rule.path;
    if (folders.put(std::move(path), std::move(rule)) > kMaxFolders)
      return std::unexpected(RulesError{RulesError::TooMany{"folders"}});
  }
  rules.folders = folders.take();
  return rules;
}

Rules load(const std::filesystem::path& data_dir) {
  // A store that is absent, too large or not valid gives empty rules, and the caller isn't told
  // which it was. The file itself is left as it is; only save moves it.
  auto text = read_file(store_path(data_dir));
  if (!text) return Rules{};
  auto r = read_store(*text);
  return r ? std::move(*r) : Rules{};
}

std::expected<void, std::error_code> save(const std::filesystem::path& data_dir,
                                          const Rules& rules) {
  if (auto r = zelto_base::atomic_file::make_dirs(data_dir, 0700); !r)
    return std::unexpected(r.error());
  const auto path = store_path(data_dir);
  // Keep whatever could not be read for the user to look at, rather than overwrite it.
  record::Json j;
  to_json(j, rules);
  const std::string text = record::pretty(j);
  // Checked before the lock is taken and the old file touched, so rules that are too large leave
  // the store unchanged.
  if (text.size() > kMaxStoreBytes)
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  // Another process saving at once must not move this save's file aside as unreadable.
  auto across = zelto_base::FileLock::acquire(zelto_base::FileLock::beside(path));
  if (!across) return std::unexpected(across.error());
  // A missing store is the normal first save and counts as readable. A failed read of another
  // kind, or text that read_store refuses, makes the file unreadable. If it can't be moved aside,
  // the save stops without writing.
  auto old = read_file(path);
  const bool unreadable =
      old ? !read_store(*old).has_value() : old.error() != std::errc::no_such_file_or_directory;
  if (unreadable) {
    if (auto r = zelto_base::atomic_file::move_aside(path); !r) return std::unexpected(r.error());
  }
  return zelto_base::atomic_file::write(path, text, 0600);
}

zelto_affinity::score::Classifier classifier(const Rules& rules) {
  using zelto_affinity::map::AffinityMap;
  // Without clue rules there is nothing to override, so the built-in map is used directly.
  if (rules.clues.empty()) return zelto_affinity::score::Classifier(AffinityMap::builtin());
  std::vector<std::pair<std::string, std::optional<category::Category>>> pairs;
  pairs.reserve(rules.clues.size());
  for (const auto& c : rules.clues) {
    // A clue without a category is passed on with an empty one instead of being left out. That
    // includes the clues normalize stripped of a custom category, for which from_id would have no
    // built-in value.
    pairs.emplace_back(c.token, c.category ? category::from_id(*c.category) : std::nullopt);
  }
  return zelto_affinity::score::Classifier(
      AffinityMap::with_overrides(AffinityMap::builtin(), pairs));
}

}  // namespace zelto_desktop_lib::rules
