// The classification pass over one finished scan tree: every folder judged bottom-up,
// deepest level first, with large levels spread over a few scoped worker threads.
#pragma once

#include "zelto_affinity/path_pattern.hpp"
#include "zelto_affinity/score.hpp"
#include "zelto_scan/kind.hpp"
#include "zelto_scan/tree.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelto_affinity::tree {

// Folders judged per batch, and the unjudged folders a level needs before a batch goes
// to worker threads.
inline constexpr std::size_t kBatch = 2048;
inline constexpr std::size_t kParallelLeast = 256;
inline constexpr std::size_t kMaxWorkers = 8;

// Workers for `online` processors: one left free, at least 1, at most 8; 1 when the
// count is unknown (zero or negative).
std::size_t workers_for(long online);
// The same for this machine's online processors.
std::size_t worker_count();

// Orders node positions by depth, deepest first; equal depths keep their order.
void sort_by_depth(std::vector<std::size_t>& order, std::span<const zelto_scan::DirNode> nodes);

// The tables built once per pass, indexed like the node list.
struct Context {
  std::span<const zelto_scan::DirNode> nodes;
  std::vector<map::PathSegs> segs;
  std::vector<std::vector<std::size_t>> children;  // attached child folders, ascending
  std::vector<zelto_scan::kind::Mix> subtree;      // own kinds plus attached descendants'
  const score::Classifier* classifier = nullptr;

  static Context prepare(const score::Classifier& classifier,
                         std::span<const zelto_scan::DirNode> nodes);
};

// One judged folder: its verdict and the per-child join flags of the judge.
struct FolderResult {
  std::size_t index = 0;
  score::Verdict verdict;
  std::vector<bool> child_flags;
};

// Judges folder `i` with the verdicts of its (deeper) children from `slots`.
FolderResult judge_folder(const Context& ctx, std::size_t i,
                          std::span<const std::optional<score::Verdict>> slots);

// Judges the positions of `order` level by level and batch by batch: `judge` runs on
// worker threads for large levels, `apply` and `progress` only on the calling thread,
// in order. A failure of any judge call is rethrown here after the batch is joined.
void run_levels(std::span<const std::size_t> order, std::span<const std::uint16_t> depth,
                std::size_t workers, const std::function<FolderResult(std::size_t)>& judge,
                const std::function<void(FolderResult&&)>& apply,
                const std::function<void(std::uint64_t done)>& after_batch);

}  // namespace zelto_affinity::tree
