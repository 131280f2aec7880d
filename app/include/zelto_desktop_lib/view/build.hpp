// Building the scan view: the classification pass over a finished scan tree, each
// folder's effective category under the user's rules, and the map's listings.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/core/progress.hpp"
#include "zelto_desktop_lib/rules/records.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_affinity/score.hpp>
#include <zelto_scan/tree.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::view {

// The walk's counts as the view reports them.
struct WalkTotals {
  std::uint64_t dirs = 0;
  std::uint64_t files = 0;
  std::uint64_t errors = 0;
};

// A view that could not be built: the classification pass failed.
struct BuildError {
  std::string detail;
};

// Receives the judged folder count and the node count after every batch of the pass.
using Progress = zelto_affinity::score::TreeProgress;

// Classifies every folder of `nodes` (index 0 is the root) with the classifier of
// `rules` and builds the view of `root` (raw path bytes, as the caller gave it).
// `workers` 0 means the machine's worker count; the view is the same for any count.
// `scanned_at` is the current time; the other serving flags are left false.
std::expected<ScanView, BuildError> build_with(std::string_view root,
                                               std::span<const zelto_scan::DirNode> nodes,
                                               const WalkTotals& totals, const rules::Rules& rules,
                                               const Progress& progress, std::size_t workers = 0);

// The same without progress: views rebuilt from stored trees, background scans.
std::expected<ScanView, BuildError> build(std::string_view root,
                                          std::span<const zelto_scan::DirNode> nodes,
                                          const WalkTotals& totals, const rules::Rules& rules);

// Everything after the pass: the view of `nodes` from their verdicts (one per node, in
// node order) under `rules`; `classifier` gives the categories' relocation hints.
ScanView assemble(std::string_view root, std::span<const zelto_scan::DirNode> nodes,
                  const WalkTotals& totals, const rules::Rules& rules,
                  const zelto_affinity::score::Classifier& classifier,
                  std::span<const zelto_affinity::score::Verdict> verdicts);

// The scan command's progress of the pass: "scan-phase" with phase "classify".
class PhaseProgress {
 public:
  explicit PhaseProgress(const AppHandle& app, const progress::Clock& clock = progress::monotonic())
      : app_(&app), clock_(&clock) {}

  // The first notice, before the pass: done 0 of `total`.
  void start(std::uint64_t total);
  // After a batch: sent when the count reaches the total or 100 ms have passed since the
  // last notice; never when the clock reads earlier than the last notice.
  void operator()(std::uint64_t done, std::uint64_t total);

 private:
  void send(std::uint64_t done, std::uint64_t total, progress::Instant now);

  const AppHandle* app_;
  const progress::Clock* clock_;
  std::optional<progress::Instant> last_;
};

}  // namespace zelto_desktop_lib::view
