// Walks a tree as the scan command does, then classifies it and builds the scan view,
// timing the two apart.
//   zelto-view-bench ROOT
#include <zelto_desktop_lib/view/build.hpp>
#include <zelto_scan/tree.hpp>
#include <zelto_scan/walk.hpp>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelto-view-bench ROOT\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  auto ms_since = [](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  };
  zelto_scan::ScanOptions options;
  options.node_depth = 4;
  const auto t0 = Clock::now();
  zelto_scan::Walker walker;
  auto scan = zelto_scan::TreeScan::create(argv[1], options);
  if (auto r = walker.run(scan); !r) {
    std::fprintf(stderr, "zelto-view-bench: %s: %s\n", argv[1], r.error().message().c_str());
    return 1;
  }
  auto f = zelto_scan::finish(std::move(scan));
  const double walk_ms = ms_since(t0);

  const auto t1 = Clock::now();
  auto view = zelto_desktop_lib::view::build(argv[1], f.nodes, {f.dirs, f.files, f.errors}, {});
  const double view_ms = ms_since(t1);
  if (!view) {
    std::fprintf(stderr, "zelto-view-bench: %s\n", view.error().detail.c_str());
    return 1;
  }
  std::printf("dirs=%llu files=%llu nodes=%zu categories=%zu walk_ms=%.1f classify_view_ms=%.1f\n",
              static_cast<unsigned long long>(f.dirs), static_cast<unsigned long long>(f.files),
              f.nodes.size(), view->categories.size(), walk_ms, view_ms);
  return 0;
}
