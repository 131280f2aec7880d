// The classification pass over a synthetic tree of 100,100 folders: a root, 100 category
// folders and 1,000 leaf folders under each, the leaves holding a few files of mixed kinds.
#include "zelto_affinity/score.hpp"
#include "zelto_affinity/tree.hpp"
#include "zelto_scan/tree.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace zelto_affinity;

std::vector<zelto_scan::DirNode> synthetic_tree() {
  static const std::array<std::array<const char*, 4>, 5> kFiles = {{
      {"01 intro.flac", "02 song.flac", "cover.jpg", "album.cue"},
      {"main.cpp", "util.hpp", "CMakeLists.txt", "README.md"},
      {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "notes.txt"},
      {"report.docx", "budget.xlsx", "slides.pptx", "scan.pdf"},
      {"game.exe", "steam_api64.dll", "data.pak", "settings.ini"},
  }};
  std::vector<zelto_scan::DirNode> nodes;
  nodes.reserve(100'101);
  zelto_scan::DirNode root;
  root.path = "/home/bench";
  nodes.push_back(std::move(root));
  for (int g = 0; g < 100; ++g) {
    zelto_scan::DirNode group;
    group.path = "/home/bench/group " + std::to_string(g);
    group.parent = 0;
    group.depth = 1;
    nodes[0].children.push_back("group " + std::to_string(g), true);
    const std::size_t gi = nodes.size();
    nodes.push_back(std::move(group));
    for (int l = 0; l < 1000; ++l) {
      zelto_scan::DirNode leaf;
      const std::string name = "item " + std::to_string(l);
      leaf.path = nodes[gi].path + "/" + name;
      leaf.parent = gi;
      leaf.depth = 2;
      for (const char* f : kFiles[static_cast<std::size_t>(g + l) % kFiles.size()]) {
        const std::uint64_t size = 100'000 + static_cast<std::uint64_t>(l) * 37;
        leaf.children.push_back(f, false);
        leaf.kinds.add(zelto_scan::kind::of(f, size), size);
        leaf.files += 1;
        leaf.bytes += size;
      }
      nodes[gi].children.push_back(name, true);
      nodes.push_back(std::move(leaf));
    }
  }
  return nodes;
}

// Builds the classifier once per pass, as every view build does.
void BM_ClassifyTree100k(benchmark::State& state) {
  const auto nodes = synthetic_tree();
  const auto workers = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const score::Classifier classifier(map::AffinityMap::builtin());
    auto verdicts = classifier.classify_tree(nodes, nullptr, workers);
    benchmark::DoNotOptimize(verdicts);
  }
  state.counters["folders"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_ClassifyTree100k)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The serial part of the pass: path segments, system flags, child lists and subtree mixes.
void BM_PrepareTree100k(benchmark::State& state) {
  const auto nodes = synthetic_tree();
  const score::Classifier classifier(map::AffinityMap::builtin());
  for (auto _ : state) {
    auto ctx = tree::Context::prepare(classifier, nodes);
    benchmark::DoNotOptimize(ctx);
  }
}
BENCHMARK(BM_PrepareTree100k)->Unit(benchmark::kMillisecond);

}  // namespace
