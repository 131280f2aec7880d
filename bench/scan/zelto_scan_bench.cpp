// Walks one folder the way the scan command does and prints what it found, for bench/scan.
//   zelto-scan-bench [--threads N] [--node-depth N | --all-nodes] [--max-depth N] ROOT
// Prints one line: dirs files bytes errors nodes children milliseconds.
#include "zelto_scan/walk.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: zelto-scan-bench [--threads N] [--node-depth N | --all-nodes] [--max-depth "
               "N] ROOT\n");
  return 2;
}

bool parse_u16(const char* s, std::uint16_t& out) {
  char* end = nullptr;
  unsigned long v = std::strtoul(s, &end, 10);
  // Refuses an empty string, trailing characters as in "12x", and values above 65535, including
  // those too large for strtoul, which returns its maximum. The output is not touched on failure.
  if (!*s || *end || v > 65535) return false;
  out = static_cast<std::uint16_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zelto_scan::ScanOptions options;
  options.node_depth = 4;  // as the scan command walks
  const char* root = nullptr;
  // The printed thread count comes from the walker and not from this variable, so it need not be
  // the 0 passed by default.
  unsigned threads = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    std::uint16_t v = 0;
    if (a == "--all-nodes") {
      // Clears the limit that --node-depth sets; when both are given, the later one wins.
      options.node_depth.reset();
    } else if (a == "--node-depth" && i + 1 < argc && parse_u16(argv[i + 1], v)) {
      options.node_depth = v;
      ++i;
    } else if (a == "--threads" && i + 1 < argc && parse_u16(argv[i + 1], v)) {
      threads = v;
      ++i;
    } else if (a == "--max-depth" && i + 1 < argc && parse_u16(argv[i + 1], v)) {
      options.max_depth = v;
      ++i;
    } else if (!a.starts_with("--") && !root) {
      root = argv[i];
    } else {
      // A known option with a missing or malformed number also ends here, because its branch
      // requires a successful parse.
      return usage();
    }
  }
  if (!root) return usage();

  // Started before the walker is built, so the time includes creating it and finishing the scan,
  // but not counting the children.
  const auto t0 = std::chrono::steady_clock::now();
  zelto_scan::Walker walker(threads);
  auto scan = zelto_scan::TreeScan::create(root, options);
  auto r = walker.run(scan);
  // Only a failed run ends with status 1; errors counted in a completed scan are printed and leave
  // the status at 0.
  if (!r) {
    std::fprintf(stderr, "zelto-scan-bench: %s: %s\n", root, r.error().message().c_str());
    return 1;
  }
  auto f = zelto_scan::finish(std::move(scan));
  const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0);
  std::uint64_t children = 0;
  for (const auto& n : f.nodes) children += n.children.size();
  std::printf(
      "dirs=%llu files=%llu bytes=%llu errors=%llu nodes=%zu children=%llu threads=%u ms=%.1f\n",
      static_cast<unsigned long long>(f.dirs), static_cast<unsigned long long>(f.files),
      static_cast<unsigned long long>(f.bytes), static_cast<unsigned long long>(f.errors),
      f.nodes.size(), static_cast<unsigned long long>(children), walker.threads(), ms.count());
  return 0;
}
