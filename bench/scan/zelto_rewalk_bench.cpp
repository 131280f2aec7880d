// The re-walk of changed folders beside a full scan of the same tree, for bench/scan/rewalk.
//   zelto-rewalk-bench [--changed N] [--seed S] [--rounds R] [--case shallow|deep|wide] ROOT
// Full scans (node depth 4) and refreshes of N changed paths, in turn (A B A B ...), in
// folders at depths 1 to 3 ("shallow", and "wide" for a tree of a few large folders) or
// deeper than 4 ("deep"). Nothing on disk changes: a changed path names an entry that is not
// there, which makes its folder count as changed all the same, and the refreshed list must
// equal the full scan's.
#include "zelto_scan/refresh.hpp"
#include "zelto_scan/walk.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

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

// What a node list says, whatever order its subtrees come in.
using Shape =
    std::map<std::string,
             std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::size_t, std::uint16_t>>;
Shape shape(const std::vector<zelto_scan::DirNode>& nodes) {
  Shape out;
  for (const auto& n : nodes) {
    out[n.path] = {n.files, n.bytes, n.total_bytes, n.children.size(), n.depth};
  }
  return out;
}

void print_load(const char* when) {
  double l[3] = {0, 0, 0};
  if (::getloadavg(l, 3) == 3)
    std::printf("%s: load average %.2f, %.2f, %.2f\n", when, l[0], l[1], l[2]);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t changed = 100;
  unsigned seed = 21;
  int rounds = 5;
  std::string which = "shallow";
  const char* root = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--changed" && i + 1 < argc) {
      changed = std::strtoul(argv[++i], nullptr, 10);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--case" && i + 1 < argc) {
      which = argv[++i];
    } else if (!a.starts_with("--") && !root) {
      root = argv[i];
    } else {
      std::fprintf(stderr,
                   "usage: zelto-rewalk-bench [--changed N] [--seed S] [--rounds R] "
                   "[--case shallow|deep|wide] ROOT\n");
      return 2;
    }
  }
  if (!root) return 2;

  const auto full = scan(root, zelto_scan::kNodeDepth);
  std::mt19937 rng(seed);
  auto pick = [&](std::vector<std::string> from) {
    std::shuffle(from.begin(), from.end(), rng);
    if (from.size() > changed) from.resize(changed);
    return from;
  };
  std::vector<std::string> folders;
  if (which == "deep") {
    // Folders deeper than the stored nodes, from a scan that keeps every folder.
    const auto all = scan(root, std::nullopt);
    for (const auto& n : all.nodes) {
      if (n.depth > zelto_scan::kNodeDepth) folders.push_back(n.path);
    }
  } else {
    for (const auto& n : full.nodes) {
      if (n.depth >= 1 && n.depth <= 3) folders.push_back(n.path);
    }
  }
  std::vector<std::string> paths;
  for (const auto& f : pick(folders)) paths.push_back(f + "/zelto-bench-not-there");

  print_load("before");
  std::vector<double> ratios, full_ms, refresh_ms;
  std::uint64_t read = 0;
  bool same = true;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = Clock::now();
    const auto fresh = scan(root, zelto_scan::kNodeDepth);
    full_ms.push_back(ms_since(t0));
    auto t1 = Clock::now();
    auto got = zelto_scan::refresh::refresh(full.nodes, zelto_scan::kNodeDepth, {}, paths);
    refresh_ms.push_back(ms_since(t1));
    if (!got) return 1;
    read = got->dirs + got->files;
    same = same && shape(got->nodes) == shape(fresh.nodes);
    ratios.push_back(refresh_ms.back() / full_ms.back());
  }
  print_load("after");
  std::printf(
      "%s: %zu changed folders, %d rounds: full scan %.1f ms (%llu folders, %llu files), "
      "refresh %.1f ms (medians), %llu entries read; refresh / full scan = %.2f %% (median of "
      "pair ratios); result %s the full scan\n",
      which.c_str(), paths.size(), rounds, median(full_ms),
      static_cast<unsigned long long>(full.dirs), static_cast<unsigned long long>(full.files),
      median(refresh_ms), static_cast<unsigned long long>(read), 100.0 * median(ratios),
      same ? "equals" : "DIFFERS FROM");
  return same ? 0 : 1;
}
