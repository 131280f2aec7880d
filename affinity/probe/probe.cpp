// zelto-affinity-probe PATH: judges every folder under PATH and prints each verdict with
// its evidence, so verdicts can be checked from a shell. A developer tool, not installed.
//
// The tree comes from the scan's own walk (links listed, never followed; ".git" and the
// like judged but not counted; folders below the node depth counted into their ancestor)
// and is judged by the classification pass a scan runs, with the built-in maps: what it
// prints is what a scan without user rules or exclusions decides.
#include "zelto_affinity/score.hpp"
#include "zelto_base/path_text.hpp"
#include "zelto_scan/tree.hpp"
#include "zelto_scan/walk.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace zelto_affinity;

namespace {

constexpr const char* kLevels[] = {"sure", "probable", "mixed", "weak"};

void print(const zelto_scan::DirNode& node, const score::Verdict& v) {
  auto cat = static_cast<category::Category>(v.category);
  fmt::print("{}\n  {} {} {:.3f}{}{} unassigned {:.3f}\n", zelto_base::path_text::lossy(node.path),
             category::id(cat), kLevels[v.level], v.confidence, v.anchored ? " anchored" : "",
             v.joins_parent ? " joins-parent" : "", v.unassigned);
  for (const auto& e : v.evidence) {
    auto ecat = static_cast<category::Category>(e.category);
    fmt::print("    {:+.3f} {} [{}] {}{}\n", e.points, category::id(ecat), e.kind, e.label,
               e.detail.empty() ? "" : fmt::format(" ({})", e.detail));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelto-affinity-probe PATH\n");
    return 2;
  }
  std::error_code ec;
  // A scan's root is absolute; the folder as typed in a shell is made so.
  const fs::path root = fs::absolute(argv[1], ec);
  if (ec || !fs::is_directory(root, ec)) {
    std::fprintf(stderr, "zelto-affinity-probe: %s is not a folder\n", argv[1]);
    return 1;
  }
  auto scan = zelto_scan::TreeScan::create(
      root.native(), zelto_scan::ScanOptions{{}, std::nullopt, zelto_scan::kNodeDepth});
  zelto_scan::Walker walker;
  if (auto walked = walker.run(scan); !walked) {
    std::fprintf(stderr, "zelto-affinity-probe: %s: %s\n", root.c_str(),
                 walked.error().message().c_str());
    return 1;
  }
  const zelto_scan::Finished done = zelto_scan::finish(std::move(scan));
  const score::Classifier classifier(map::AffinityMap::builtin());
  auto verdicts = classifier.classify_tree(done.nodes, {});
  if (!verdicts) {
    std::fprintf(stderr, "zelto-affinity-probe: %s\n", verdicts.error().detail.c_str());
    return 1;
  }
  for (std::size_t i = 0; i < done.nodes.size(); ++i) print(done.nodes[i], (*verdicts)[i]);
  return 0;
}
