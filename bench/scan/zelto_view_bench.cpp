// Walks a tree as the scan command does, then classifies it and builds the scan view, the
// two in turn for a number of rounds, and prints the median of each and the median of the
// per-round ratio of classification and view to the walk, with the load average.
//   zelto-view-bench [--rounds N] ROOT
#include <zelto_desktop_lib/view/build.hpp>
#include <zelto_scan/tree.hpp>
#include <zelto_scan/walk.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

namespace {

double median(std::vector<double> xs) {
  std::ranges::sort(xs);
  const auto n = xs.size();
  return n % 2 ? xs[n / 2] : (xs[n / 2 - 1] + xs[n / 2]) / 2;
}

void print_load(const char* when) {
  double load[3] = {};
  if (getloadavg(load, 3) == 3) {
    std::printf("%s: load average %.2f, %.2f, %.2f on %u processors\n", when, load[0], load[1],
                load[2], std::thread::hardware_concurrency());
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  const char* root = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (!root) {
      root = argv[i];
    } else {
      root = nullptr;
      break;
    }
  }
  if (!root || rounds < 1) {
    std::fprintf(stderr, "usage: zelto-view-bench [--rounds N] ROOT\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  auto ms_since = [](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  };
  zelto_scan::ScanOptions options;
  options.node_depth = 4;
  std::vector<double> walks, views, ratios;
  print_load("before");
  // Round 0 warms the cache and is not counted.
  for (int round = 0; round <= rounds; ++round) {
    const auto t0 = Clock::now();
    zelto_scan::Walker walker;
    auto scan = zelto_scan::TreeScan::create(root, options);
    if (auto r = walker.run(scan); !r) {
      std::fprintf(stderr, "zelto-view-bench: %s: %s\n", root, r.error().message().c_str());
      return 1;
    }
    auto f = zelto_scan::finish(std::move(scan));
    const double walk_ms = ms_since(t0);

    const auto t1 = Clock::now();
    auto view = zelto_desktop_lib::view::build(root, f.nodes, {f.dirs, f.files, f.errors}, {});
    const double view_ms = ms_since(t1);
    if (!view) {
      std::fprintf(stderr, "zelto-view-bench: %s\n", view.error().detail.c_str());
      return 1;
    }
    if (round == 0) {
      std::printf("dirs=%llu files=%llu nodes=%zu categories=%zu\n",
                  static_cast<unsigned long long>(f.dirs), static_cast<unsigned long long>(f.files),
                  f.nodes.size(), view->categories.size());
      continue;
    }
    std::printf("round %d: walk_ms=%.1f classify_view_ms=%.1f\n", round, walk_ms, view_ms);
    walks.push_back(walk_ms);
    views.push_back(view_ms);
    ratios.push_back(view_ms / walk_ms);
  }
  print_load("after");
  std::printf(
      "%d rounds: walk %.1f ms, classification + view %.1f ms (medians); "
      "classification + view / walk, median of the rounds: %.1f %%\n",
      rounds, median(walks), median(views), 100 * median(ratios));
  return 0;
}
