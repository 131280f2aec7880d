// The re-walk of changed folders beside a full scan of the same tree, for bench/scan/rewalk.
//   zelto-rewalk-bench [--changed N] [--seed S] ROOT
// Full scan (node depth 4), then two refreshes: N changed paths in folders at depths 1 to 3,
// and N in folders deeper than 4. Nothing on disk changes: a changed path names an entry that
// is not there, which makes its folder count as changed all the same.
#include "zelto_scan/refresh.hpp"
#include "zelto_scan/walk.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

zelto_scan::Finished scan(const char* root, std::optional<std::uint16_t> node_depth) {
  zelto_scan::Walker walker;
  auto s = zelto_scan::TreeScan::create(root, {{}, std::nullopt, node_depth});
  if (!walker.run(s)) std::exit(1);
  return zelto_scan::finish(std::move(s));
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t changed = 100;
  unsigned seed = 21;
  const char* root = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--changed" && i + 1 < argc) {
      changed = std::strtoul(argv[++i], nullptr, 10);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (!a.starts_with("--") && !root) {
      root = argv[i];
    } else {
      std::fprintf(stderr, "usage: zelto-rewalk-bench [--changed N] [--seed S] ROOT\n");
      return 2;
    }
  }
  if (!root) return 2;

  const auto t0 = Clock::now();
  const auto full = scan(root, zelto_scan::kNodeDepth);
  const double full_ms = ms_since(t0);
  std::printf("full scan: %llu folders, %llu files in %.1f ms\n",
              static_cast<unsigned long long>(full.dirs),
              static_cast<unsigned long long>(full.files), full_ms);

  std::mt19937 rng(seed);
  auto pick = [&](std::vector<std::string> from) {
    std::shuffle(from.begin(), from.end(), rng);
    if (from.size() > changed) from.resize(changed);
    return from;
  };

  std::vector<std::string> shallow;
  for (const auto& n : full.nodes) {
    if (n.depth >= 1 && n.depth <= 3) shallow.push_back(n.path);
  }
  std::vector<std::string> paths;
  for (const auto& f : pick(shallow)) paths.push_back(f + "/zelto-bench-not-there");
  auto t1 = Clock::now();
  auto r1 = zelto_scan::refresh::refresh(full.nodes, zelto_scan::kNodeDepth, {}, paths);
  const double shallow_ms = ms_since(t1);
  if (!r1) return 1;
  std::printf(
      "%zu changed folders at depths 1-3: %.1f ms (%.2f %% of the full scan), read %llu "
      "entries\n",
      paths.size(), shallow_ms, 100.0 * shallow_ms / full_ms,
      static_cast<unsigned long long>(r1->dirs + r1->files));

  // Folders deeper than the stored nodes, from a scan that keeps every folder.
  const auto all = scan(root, std::nullopt);
  std::vector<std::string> deep;
  for (const auto& n : all.nodes) {
    if (n.depth > zelto_scan::kNodeDepth) deep.push_back(n.path);
  }
  paths.clear();
  std::set<std::string> holders;
  for (const auto& f : pick(deep)) {
    paths.push_back(f + "/zelto-bench-not-there");
    // Its stored node: the ancestor at depth 4.
    std::string_view p = f;
    for (const auto& n : full.nodes) {
      if (n.depth == zelto_scan::kNodeDepth && p.starts_with(n.path + "/")) holders.insert(n.path);
    }
  }
  std::uint64_t expected = 0;
  for (const auto& n : full.nodes) {
    if (holders.contains(n.path)) expected += n.files;
  }
  auto t2 = Clock::now();
  auto r2 = zelto_scan::refresh::refresh(full.nodes, zelto_scan::kNodeDepth, {}, paths);
  const double deep_ms = ms_since(t2);
  if (!r2) return 1;
  std::printf(
      "%zu changed folders deeper than 4 in %zu depth-4 subtrees: %.1f ms (%.2f %%), read "
      "%llu files, the subtrees hold %llu\n",
      paths.size(), holders.size(), deep_ms, 100.0 * deep_ms / full_ms,
      static_cast<unsigned long long>(r2->files), static_cast<unsigned long long>(expected));
  return r2->files == expected ? 0 : 1;
}
