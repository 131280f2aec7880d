// The folder judge: which category one folder serves, how sure that is, and why.
// It reads only scan facts (kind mixes, names, the path, the children's verdicts).
#pragma once

#include "zelto_affinity/category.hpp"
#include "zelto_affinity/map.hpp"
#include "zelto_affinity/token.hpp"
#include "zelto_scan/kind.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zelto_scan {
struct DirNode;
}

namespace zelto_affinity::score {

using category::Category;
using zelto_scan::kind::Kind;
using zelto_scan::kind::KindStat;

// Evidence kinds: what a reason rests on.
namespace evidence_kind {
inline constexpr std::uint8_t system_path = 0;
inline constexpr std::uint8_t composition = 1;
inline constexpr std::uint8_t average_size = 2;
inline constexpr std::uint8_t children = 3;
inline constexpr std::uint8_t folder_name = 4;
inline constexpr std::uint8_t subfolder_name = 5;
inline constexpr std::uint8_t signature = 6;
inline constexpr std::uint8_t user_clue = 7;
inline constexpr std::uint8_t suppress = 8;
}  // namespace evidence_kind

namespace level {
inline constexpr std::uint8_t sure = 0;
inline constexpr std::uint8_t probable = 1;
inline constexpr std::uint8_t mixed = 2;
inline constexpr std::uint8_t weak = 3;
}  // namespace level

struct Evidence {
  std::string label;   // shown to the user
  std::string detail;  // the rule token the reason rests on, or empty
  float points = 0;    // negative for a penalty
  std::uint8_t kind = 0;
  std::uint8_t category = 0;

  bool operator==(const Evidence&) const = default;
};

struct Verdict {
  std::vector<Evidence> evidence;  // largest |points| first
  std::array<float, category::kCount> scores{};
  float confidence = 0;
  float unassigned = 0;
  bool anchored = false;
  bool joins_parent = false;  // filled by the tree pass
  std::uint8_t level = level::weak;
  std::uint8_t category = 0;
};

// One direct entry of a folder: its name as scanned and whether it is a folder.
struct Item {
  std::string name;
  bool is_folder = false;
};

// One attached child folder: its subtree files and bytes without `info`, and its verdict
// category when that verdict is sure or probable (else category::kNone).
struct ChildStat {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint8_t category = category::kNone;
};

struct FolderInput {
  std::string path;
  std::vector<Item> items;
  std::span<const KindStat> subtree_mix;  // the folder and its attached descendants
  std::span<const KindStat> own_mix;      // the folder's direct files
  std::vector<ChildStat> children;
};

struct Judgement {
  Verdict verdict;
  std::vector<bool> child_flags;  // one per ChildStat: whether that child joins this folder
};

// Strongest reasons first by |points|, NaN above infinity; equal magnitudes (-0.8 and
// +0.8, -0 and +0) keep the order they were added in.
void sort_evidence(std::vector<Evidence>& evidence);

// (kind, score) pairs by score, largest first in IEEE total order; the kind never breaks
// a tie.
void sort_kind_scores(std::vector<std::pair<Kind, float>>& scores);

struct CompositionPair {
  Category category;
  Kind kind;
  float value;
};

// Fixed tuning of the judge; no setting changes them.
struct Tuning {
  float name_factor = 0.3f;
  float name_cap = 0.4f;
  std::array<float, 5> name_decay = {1.0f, 0.5f, 0.25f, 0.12f, 0.06f};
  float subname_factor = 0.12f;
  float subname_cap = 0.3f;
  float signature_factor = 0.5f;
  float signature_cap = 1.0f;
  float gate_full = 0.25f;
  float system_points = 3.0f;
  float user_points = 1.0f;
  float mode1_own = 1.0f;
  float other_mult = 0.45f;
  float mode2_own = 0.65f;
  float mode3_mult = 0.35f;
  float minor_bytes = 0.1f;
  float minor_files = 0.25f;
  float fit_share = 0.6f;
  float own_least = 0.3f;
  float suppress_keep = 0.3f;
  float unassigned_base = 0.3f;
  float sure_least = 0.5f;
  float probable_least = 0.3f;
};

// A classification pass that could not finish (a judge call failed).
struct PassError {
  std::string detail;
};

// Called after every batch of the pass with the judged count and the node count.
using TreeProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

class Classifier {
 public:
  explicit Classifier(map::AffinityMap maps);

  // Composition score per category id over a kind mix (`info` left out). When `pairs` is
  // given it receives up to two (category, kind, share) entries per map.
  static std::array<float, category::kCount> composition(std::span<const map::CategoryMap> maps,
                                                         std::span<const KindStat> mix,
                                                         std::vector<CompositionPair>* pairs);

  // Pure: judges one folder with its path segments.
  Judgement judge(const FolderInput& input, const map::PathSegs& path) const;

  // Judges every folder of a finished scan tree, deepest level first, and returns one
  // verdict per node in node order. `workers` 0 means tree::worker_count(). The same
  // tree gives the same verdicts whatever the number of workers.
  std::expected<std::vector<Verdict>, PassError> classify_tree(
      std::span<const zelto_scan::DirNode> nodes, const TreeProgress& progress,
      std::size_t workers = 0) const;

  const map::AffinityMap& maps() const { return map_; }
  std::uint64_t child_limit() const { return child_limit_; }

 private:
  struct Prepared {
    std::vector<std::pair<token::Glob, float>> inner;  // globs split into characters
    std::vector<std::pair<token::Token, float>> dir;   // folder-name tokens
    std::vector<token::Token> user_names;
    std::vector<token::Glob> user_globs;
    std::vector<std::optional<token::Glob>> suppress;  // a glob for entries with "*" or "?"
  };

  map::AffinityMap map_;
  std::vector<Prepared> prepared_;  // one per map, in map order
  std::uint64_t child_limit_ = 100;
  Tuning t_;
};

}  // namespace zelto_affinity::score
