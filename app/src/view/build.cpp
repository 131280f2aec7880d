/*
 * Turns a scanned folder list and its classification into the view of one scan. `build_with` runs
 * the classifier and passes its verdicts to `assemble`, where `place` first gives each folder a
 * category from the user's rules, its parent and its verdict, then groups neighbours of one
 * category into regions. Category totals, chips, confidence and the cut lists are all derived from
 * that placement. Nodes, verdicts and placement share one index, and parents must come before
 * their children, since each pass reads results already settled for the parent. `PhaseProgress`
 * reports the classification to the app at a limited rate.
 */
#include "zelto_desktop_lib/view/build.hpp"

#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/core/event_payloads.hpp"
#include "zelto_desktop_lib/rules/rules.hpp"
#include "zelto_desktop_lib/view/folder_view.hpp"
#include "zelto_desktop_lib/view/intern.hpp"
#include "zelto_desktop_lib/view/orders.hpp"

#include <zelto_affinity/category.hpp>
#include <zelto_affinity/map.hpp>
#include <zelto_affinity/token.hpp>
#include <zelto_base/path_text.hpp>

#include <algorithm>
#include <chrono>
#include <limits>
#include <unordered_map>
#include <vector>

namespace zelto_desktop_lib::view {

namespace {

namespace category = zelto_affinity::category;
namespace level = zelto_affinity::score::level;
namespace evidence_kind = zelto_affinity::score::evidence_kind;
using zelto_affinity::score::Verdict;
using zelto_scan::DirNode;
using zelto_scan::kind::Kind;
using Id = std::optional<std::string_view>;

// Limits on list lengths. They apply after sorting, so the sort order decides what stays, while
// folder counts and byte sums still cover everything.
constexpr std::size_t kTopCut = 24;
constexpr std::size_t kMixedCut = 8;
constexpr std::size_t kChildrenCut = 300;
constexpr std::size_t kChipCut = 5;

// Stops at the largest value instead of wrapping. The test subtracts from the maximum because `a +
// b` could already have wrapped.
std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

// A parent listed after its child cannot be trusted; such a folder is treated as a root.
std::optional<std::size_t> parent_of(std::span<const DirNode> nodes, std::size_t i) {
  const auto& p = nodes[i].parent;
  if (!p || *p >= i) return std::nullopt;
  return *p;
}

Id builtin_id(std::uint8_t c) {
  // Checked before the cast, as a verdict may carry a number that is no category.
  if (c >= category::kCount) return std::nullopt;
  return intern(category::id(static_cast<category::Category>(c)));
}

// Where the root's own files count when the root shows no category.
Id loose_category(Kind k) {
  switch (k) {
    case Kind::video:
    case Kind::subtitle:
      return "video";
    case Kind::audio:
    case Kind::playlist:
      return "music";
    case Kind::image:
    case Kind::raw:
      return "photo";
    case Kind::document:
    case Kind::text:
    case Kind::design:
      return "work";
    case Kind::exe:
    case Kind::installer:
      return "utility";
    case Kind::cad:
    case Kind::model3d:
      return "cad";
    default:
      // Kinds without a category are left out of the loose files, so their bytes end up in
      // `other_bytes`.
      return std::nullopt;
  }
}

std::uint64_t now_seconds() {
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

struct CustomMatch {
  std::string_view id;
  std::string keyword;
};

// The categories' order before sorting by size: built-in ids, then the rules' custom ones.
std::vector<std::string_view> category_order(const rules::Rules& rules) {
  std::vector<std::string_view> ids;
  // Every built-in id must be in the word list of `intern`, because the result is dereferenced
  // unchecked.
  for (const auto c : category::kAll) ids.push_back(*intern(category::id(c)));
  for (const auto& c : rules.custom) {
    const auto id = rules::intern(c.id);
    if (!id || !rules::is_custom_id(*id)) continue;
    // Two rules with the same id give one entry, otherwise the category would be listed twice.
    if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
  }
  return ids;
}

// Where every folder stands under the rules, indexed like the node list.
struct Placement {
  std::vector<Id> own;     // the verdict's category when sure or probable
  std::vector<Id> anchor;  // own category of an anchored folder, else the parent's anchor
  // Set wherever a keyword matched, even if a folder rule then decides the category; `chips_of`
  // compares the ids again.
  std::vector<std::optional<CustomMatch>> custom;
  // The category shown to the user, after rules, inheritance and verdicts are weighed.
  std::vector<Id> effective;
  // 1 when a folder rule or custom keyword decided the category, here or at an ancestor it was
  // inherited from.
  std::vector<std::uint8_t> confirmed;
  std::vector<std::size_t> owner;     // the region root
  std::vector<std::uint64_t> amount;  // region bytes, kept at region roots
};

// Folder rules by cache key, the first rule of a path winning; none outside the rules.
std::vector<std::optional<Id>> folder_rules(std::span<const DirNode> nodes,
                                            const rules::Rules& rules) {
  // Two levels of optional: an empty outer value means no rule for the folder, an empty inner one
  // means a rule that leaves it without a category.
  std::vector<std::optional<Id>> out(nodes.size());
  if (rules.folders.empty()) return out;
  std::unordered_map<std::string_view, std::size_t> by_path;
  // `emplace` keeps an existing entry, which is what makes the first rule of a path win.
  for (std::size_t r = 0; r < rules.folders.size(); ++r) by_path.emplace(rules.folders[r].path, r);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto found = by_path.find(cache::key(nodes[i].path));
    if (found == by_path.end()) continue;
    const auto& cat = rules.folders[found->second].category;
    // An id that `rules::intern` does not know also becomes a rule without a category.
    out[i] = cat ? rules::intern(*cat) : Id{};
  }
  return out;
}

// The first custom category, in rule order, with a keyword in the folder's name.
std::vector<std::optional<CustomMatch>> custom_matches(std::span<const DirNode> nodes,
                                                       const rules::Rules& rules) {
  std::vector<std::optional<CustomMatch>> out(nodes.size());
  struct Prepared {
    std::string_view id;
    std::vector<std::pair<zelto_affinity::token::Token, std::string>> keywords;
  };
  std::vector<Prepared> prepared;
  for (const auto& c : rules.custom) {
    const auto id = rules::intern(c.id);
    if (!id) continue;
    Prepared p{*id, {}};
    // Tokens are prepared once per keyword here, not again for every folder.
    for (const auto& k : c.keywords) p.keywords.emplace_back(zelto_affinity::token::Token(k), k);
    prepared.push_back(std::move(p));
  }
  if (prepared.empty()) return out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto name = plain_name(nodes[i].path);
    // A path without a usable last part, such as `/`, matches no keyword.
    if (!name) continue;
    const zelto_affinity::token::Name lowered(*name);
    for (const auto& c : prepared) {
      for (const auto& [token, keyword] : c.keywords) {
        if (token.in(lowered)) {
          out[i] = CustomMatch{c.id, keyword};
          break;
        }
      }
      if (out[i]) break;
    }
  }
  return out;
}

// Needs one verdict per node. The first pass settles `own` and `anchor`, the second the effective
// category, the third the regions; each relies on the ones before it.
Placement place(std::span<const DirNode> nodes, std::span<const Verdict> verdicts,
                const rules::Rules& rules) {
  const std::size_t n = nodes.size();
  Placement p;
  p.own.resize(n);
  p.anchor.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Verdict& v = verdicts[i];
    if (v.level <= level::probable) p.own[i] = builtin_id(v.category);
    if (v.anchored) {
      // An anchored folder replaces the inherited anchor even when its own category is empty, so
      // its children then inherit none.
      p.anchor[i] = p.own[i];
    } else if (const auto parent = parent_of(nodes, i)) {
      p.anchor[i] = p.anchor[*parent];
    }
  }
  const auto rule = folder_rules(nodes, rules);
  p.custom = custom_matches(nodes, rules);

  // Parents before children, the first case that applies.
  p.effective.resize(n);
  p.confirmed.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto parent = parent_of(nodes, i);
    const Verdict& v = verdicts[i];
    bool root_with_folders = false;
    if (i == 0) {
      // The root counts as a container as soon as one of its children is a folder.
      for (const auto c : nodes[0].children) root_with_folders = root_with_folders || c.is_dir;
    }
    Id& e = p.effective[i];
    // A folder rule comes before everything else, including the special case of the root.
    if (rule[i]) {
      e = *rule[i];
      p.confirmed[i] = 1;
    } else if (root_with_folders) {
      // The root stays without a category so that it does not pass one down to every folder. Its
      // anchor still reaches the children through `p.anchor`.
      e = std::nullopt;
    } else if (p.custom[i]) {
      e = p.custom[i]->id;
      p.confirmed[i] = 1;
    } else if (parent && p.confirmed[*parent]) {
      // The user's choice carries down the tree, even a choice of no category. A rule or a keyword
      // match on the child itself was tested earlier and wins.
      e = p.effective[*parent];
      p.confirmed[i] = 1;
    } else if (v.anchored) {
      e = p.own[i];
    } else if (parent && p.anchor[*parent]) {
      e = p.anchor[*parent];
    } else if (parent && p.effective[*parent] && v.joins_parent) {
      // A folder that belongs with its parent follows it even if its own verdict names another
      // category with confidence.
      e = p.effective[*parent];
    } else if (v.level <= level::probable) {
      e = p.own[i];
    } else if (v.level == level::mixed) {
      e = std::nullopt;
    } else {
      // No usable verdict: the folder takes what its parent shows, and a folder without a parent
      // gets nothing.
      e = parent ? p.effective[*parent] : Id{};
    }
  }

  // Regions in one pass: each folder's owner is settled from its parent's, already final.
  p.owner.resize(n);
  p.amount.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // A folder starts as its own region root and joins its parent's region when both show the same
    // category. With a video folder holding 10 bytes, a music folder of 5 inside it and a video
    // folder of 3 inside that, there are three regions of 10, 5 and 3: the innermost does not
    // rejoin the first.
    p.owner[i] = i;
    const auto parent = parent_of(nodes, i);
    if (parent && p.effective[i] && p.effective[*parent] &&
        *p.effective[i] == *p.effective[*parent]) {
      p.owner[i] = p.owner[*parent];
    }
    if (p.effective[i]) p.amount[p.owner[i]] = add_sat(p.amount[p.owner[i]], nodes[i].bytes);
  }
  return p;
}

// Loose files of a root that shows no category, by category id.
std::unordered_map<std::string_view, LooseView> loose_files(std::string_view root,
                                                            std::span<const DirNode> nodes,
                                                            const Placement& p) {
  std::unordered_map<std::string_view, LooseView> loose;
  // A root with a category already has its files counted in its region; counting them here too
  // would add them twice.
  if (nodes.empty() || p.effective[0]) return loose;
  // An anchored root gives all its own files to the anchor's category, whatever their kinds.
  if (p.anchor[0]) {
    auto& l = loose[*p.anchor[0]];
    l.files = add_sat(l.files, nodes[0].files);
    l.bytes = add_sat(l.bytes, nodes[0].bytes);
    return loose;
  }
  // Programs at the top of a whole file system belong to the system, not to the user.
  const bool fs_root = cache::key(root) == "/";
  for (const auto& s : nodes[0].kinds.entries()) {
    if (fs_root && (s.kind == Kind::exe || s.kind == Kind::installer)) continue;
    const Id c = loose_category(s.kind);
    if (!c) continue;
    auto& l = loose[*c];
    l.files = add_sat(l.files, s.files);
    l.bytes = add_sat(l.bytes, s.bytes);
  }
  return loose;
}

// Clue tokens of the evidence (or custom keywords) behind a category's regions, strongest
// first.
std::vector<std::string> chips_of(std::string_view id, std::span<const std::size_t> heads,
                                  const Placement& p, std::span<const Verdict> verdicts) {
  const auto builtin = category::from_id(id);
  std::unordered_map<std::string, float> tally;
  for (const std::size_t h : heads) {
    // Each region root matched by a keyword adds one point, so a keyword found in three regions
    // scores 3.
    if (p.custom[h] && p.custom[h]->id == id) tally[p.custom[h]->keyword] += 1.0f;
    // The user placed a confirmed folder; the judge's reasons do not describe it.
    if (!builtin || p.confirmed[h]) continue;
    for (const auto& e : verdicts[h].evidence) {
      // Evidence for another category, or evidence that speaks against this one, is no clue for
      // it.
      if (e.category != category::byte(*builtin) || !(e.points > 0)) continue;
      if (e.kind == evidence_kind::average_size || e.kind == evidence_kind::children ||
          e.kind == evidence_kind::suppress) {
        continue;
      }
      // The reason's token, not its label: a chip is a clue the user can correct, and the
      // same clue from several folders adds up.
      if (e.detail.empty()) continue;
      tally[e.detail] += e.points;
    }
  }
  std::vector<std::pair<std::string, float>> scores(tally.begin(), tally.end());
  sort_scores(scores);
  std::vector<std::string> out;
  for (std::size_t k = 0; k < scores.size() && k < kChipCut; ++k) out.push_back(scores[k].first);
  return out;
}

}  // namespace

ScanView assemble(std::string_view root, std::span<const DirNode> nodes, const WalkTotals& totals,
                  const rules::Rules& rules, const zelto_affinity::score::Classifier& classifier,
                  std::span<const Verdict> verdicts) {
  const std::size_t n = nodes.size();
  const Placement p = place(nodes, verdicts, rules);
  // Must follow `place`, as it depends on the root's effective category and anchor.
  const auto loose = loose_files(root, nodes, p);
  const FolderFacts facts{nodes, p.effective, p.amount, p.confirmed, verdicts};

  ScanView view;
  view.root = zelto_base::path_text::lossy(root);
  view.total_bytes = n > 0 ? nodes[0].total_bytes : 0;
  view.dirs = totals.dirs;
  view.files = totals.files;
  view.errors = totals.errors;
  view.scanned_at = now_seconds();

  // Per-category folder bytes and region roots (in node order), gathered in one pass.
  std::unordered_map<std::string_view, std::uint64_t> folder_bytes;
  std::unordered_map<std::string_view, std::vector<std::size_t>> regions;
  for (std::size_t i = 0; i < n; ++i) {
    if (!p.effective[i]) continue;
    // Adds each folder's own bytes, not its subtree total, so nested folders are not counted
    // twice.
    folder_bytes[*p.effective[i]] = add_sat(folder_bytes[*p.effective[i]], nodes[i].bytes);
    // Only region roots become heads; the folders below them are already part of the head's
    // amount.
    if (p.owner[i] == i) regions[*p.effective[i]].push_back(i);
  }

  std::uint64_t listed = 0;
  for (const std::string_view id : category_order(rules)) {
    const auto lit = loose.find(id);
    const bool has_loose = lit != loose.end() && (lit->second.files != 0 || lit->second.bytes != 0);
    const auto rit = regions.find(id);
    std::vector<std::size_t> heads =
        rit == regions.end() ? std::vector<std::size_t>{} : rit->second;
    // A category with neither a region nor loose files is left out of the view.
    if (heads.empty() && !has_loose) continue;

    CategoryView cv;
    cv.id = id;
    const auto fb = folder_bytes.find(id);
    cv.bytes =
        add_sat(fb == folder_bytes.end() ? 0 : fb->second, has_loose ? lit->second.bytes : 0);
    cv.folders = heads.size();
    if (has_loose) cv.loose = lit->second;
    sort_by_amount(heads, p.amount);

    double weight = 0, weighted = 0;
    for (const std::size_t h : heads) {
      // The confidence is a mean weighted by subtree size, where confirmed folders and loose files
      // count as 1.0. A head of 300 bytes at 0.5 with 100 loose bytes gives (150 + 100) / 400 =
      // 0.625. The minimum weight of 1 lets empty folders count and keeps the divisor above zero.
      const double w = static_cast<double>(std::max<std::uint64_t>(nodes[h].total_bytes, 1));
      weight += w;
      weighted += w * (p.confirmed[h] ? 1.0 : static_cast<double>(verdicts[h].confidence));
    }
    if (has_loose) {
      const double w = static_cast<double>(std::max<std::uint64_t>(lit->second.bytes, 1));
      weight += w;
      weighted += w;
    }
    cv.confidence = weight > 0 ? static_cast<float>(weighted / weight) : 0.0f;
    cv.chips = chips_of(id, heads, p, verdicts);
    // Stays in force for custom categories and for built-in ones without a map.
    cv.hint = "move";
    if (const auto builtin = category::from_id(id)) {
      if (const auto* m = classifier.maps().find(*builtin)) {
        // The hint text must also be in the word list of `intern`, as the result is used
        // unchecked.
        cv.hint = *intern(zelto_affinity::map::hint_text(m->relocate_hint));
      }
    }
    for (std::size_t k = 0; k < heads.size() && k < kTopCut; ++k) {
      cv.top.push_back(folder_view_of(facts, heads[k]));
    }
    listed = add_sat(listed, cv.bytes);
    view.categories.push_back(std::move(cv));
  }
  sort_categories_by_size(view.categories);
  // Whatever no category claimed. The comparison keeps the unsigned subtraction from wrapping.
  view.other_bytes = view.total_bytes > listed ? view.total_bytes - listed : 0;

  std::vector<std::size_t> mixed;
  // Starts at 1 because the root is the scan itself, not a folder to list in it.
  for (std::size_t i = 1; i < n; ++i) {
    if (verdicts[i].level == level::mixed) mixed.push_back(i);
  }
  sort_nodes_by_size(mixed, nodes);
  for (std::size_t k = 0; k < mixed.size() && k < kMixedCut; ++k) {
    view.mixed.push_back(folder_view_of(facts, mixed[k]));
  }

  std::vector<std::size_t> children;
  for (std::size_t i = 0; i < n; ++i) {
    if (nodes[i].depth == 1) children.push_back(i);
  }
  sort_nodes_by_size(children, nodes);
  for (std::size_t k = 0; k < children.size() && k < kChildrenCut; ++k) {
    const DirNode& c = nodes[children[k]];
    ChildView cv;
    cv.path = zelto_base::path_text::lossy(c.path);
    cv.name = plain_name(c.path).value_or(std::string());
    cv.bytes = c.total_bytes;
    // Stays empty for a child without a category.
    cv.purpose = p.effective[children[k]];
    view.children.push_back(std::move(cv));
  }
  return view;
}

// Failures come back as `BuildError`, both those the classifier returns and standard exceptions
// thrown while classifying or assembling.
std::expected<ScanView, BuildError> build_with(std::string_view root,
                                               std::span<const zelto_scan::DirNode> nodes,
                                               const WalkTotals& totals, const rules::Rules& rules,
                                               const Progress& progress, std::size_t workers) {
  try {
    const auto classifier = rules::classifier(rules);
    auto verdicts = classifier.classify_tree(nodes, progress, workers);
    if (!verdicts) return std::unexpected(BuildError{verdicts.error().detail});
    return assemble(root, nodes, totals, rules, classifier, *verdicts);
  } catch (const std::exception& e) {
    return std::unexpected(BuildError{e.what()});
  }
}

std::expected<ScanView, BuildError> build(std::string_view root,
                                          std::span<const zelto_scan::DirNode> nodes,
                                          const WalkTotals& totals, const rules::Rules& rules) {
  // Builds without progress reports.
  return build_with(root, nodes, totals, rules, nullptr);
}

void PhaseProgress::start(std::uint64_t total) {
  // Sent without a rate check; it also sets `last_`, from which the interval to the next notice is
  // measured.
  send(0, total, clock_->now());
}

void PhaseProgress::operator()(std::uint64_t done, std::uint64_t total) {
  const progress::Instant now = clock_->now();
  // A report with an earlier time than the last one sent is dropped, so `last_` does not move
  // back.
  if (last_ && now < *last_) return;
  // The interval does not hold back the final report, where `done` reaches `total`; otherwise the
  // display could stop short of the end.
  if (done < total && last_ && now - *last_ < progress::kClassifyInterval) return;
  send(done, total, now);
}

void PhaseProgress::send(std::uint64_t done, std::uint64_t total, progress::Instant now) {
  // Set before sending, so a failed notice also uses up its interval.
  last_ = now;
  // A notice that cannot be delivered is dropped; the pass goes on.
  try {
    app_->emit(events::kScanPhase, events::ScanPhase{"classify", done, total}.to_json());
  } catch (...) {
  }
}

}  // namespace zelto_desktop_lib::view
