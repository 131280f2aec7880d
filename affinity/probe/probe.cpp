// zelto-affinity-probe PATH: judges every folder under PATH and prints each verdict with
// its evidence, so verdicts can be checked from a shell. A developer tool, not installed.
//
// The walk is a plain recursive std::filesystem walk: symbolic links count as `info`
// files and are never followed, unreadable folders are judged with what could be read.
#include "zelto_affinity/score.hpp"
#include "zelto_base/path_text.hpp"
#include "zelto_scan/kind.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace zelto_affinity;

namespace {

struct Folder {
  std::string path;  // lossy UTF-8
  std::vector<score::Item> items;
  zelto_scan::kind::Mix own;
  zelto_scan::kind::Mix subtree;
  std::vector<Folder> children;
  score::Judgement judgement;
  bool joins_parent = false;
};

constexpr const char* kLevels[] = {"sure", "probable", "mixed", "weak"};

Folder walk(const score::Classifier& classifier, const fs::path& dir) {
  Folder f;
  f.path = zelto_base::path_text::lossy(dir.native());
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.path().filename().native() < b.path().filename().native();
  });
  for (const auto& e : entries) {
    std::string raw_name = e.path().filename().native();
    std::error_code sec;
    auto st = e.symlink_status(sec);
    bool is_dir = !sec && fs::is_directory(st);
    f.items.push_back({zelto_base::path_text::lossy(raw_name), is_dir});
    if (is_dir) {
      f.children.push_back(walk(classifier, e.path()));
    } else if (!sec && fs::is_symlink(st)) {
      f.own.add(zelto_scan::kind::Kind::info, 0);
    } else if (!sec && fs::is_regular_file(st)) {
      std::uint64_t size = e.file_size(sec);
      if (sec) size = 0;
      f.own.add(zelto_scan::kind::of(raw_name, size), size);
    }
  }

  f.subtree = f.own;
  score::FolderInput in;
  in.path = f.path;
  in.items = f.items;
  for (const auto& c : f.children) {
    f.subtree.merge(c.subtree);
    score::ChildStat stat;
    for (const auto& s : c.subtree.entries()) {
      if (s.kind == zelto_scan::kind::Kind::info) continue;
      stat.files += s.files;
      stat.bytes += s.bytes;
    }
    const auto& v = c.judgement.verdict;
    if (v.level <= score::level::probable) stat.category = v.category;
    in.children.push_back(stat);
  }
  in.subtree_mix = f.subtree.entries();
  in.own_mix = f.own.entries();
  f.judgement = classifier.judge(in, map::PathSegs::make(in.path));
  for (std::size_t k = 0; k < f.children.size() && k < f.judgement.child_flags.size(); ++k) {
    f.children[k].joins_parent = f.judgement.child_flags[k];
  }
  return f;
}

void print(const Folder& f) {
  const auto& v = f.judgement.verdict;
  auto cat = static_cast<category::Category>(v.category);
  fmt::print("{}\n  {} {} {:.3f}{}{} unassigned {:.3f}\n", f.path, category::id(cat),
             kLevels[v.level], v.confidence, v.anchored ? " anchored" : "",
             f.joins_parent ? " joins-parent" : "", v.unassigned);
  for (const auto& e : v.evidence) {
    auto ecat = static_cast<category::Category>(e.category);
    fmt::print("    {:+.3f} {} [{}] {}{}\n", e.points, category::id(ecat), e.kind, e.label,
               e.detail.empty() ? "" : fmt::format(" ({})", e.detail));
  }
  for (const auto& c : f.children) print(c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelto-affinity-probe PATH\n");
    return 2;
  }
  std::error_code ec;
  fs::path root(argv[1]);
  if (!fs::is_directory(root, ec)) {
    std::fprintf(stderr, "zelto-affinity-probe: %s is not a folder\n", argv[1]);
    return 1;
  }
  score::Classifier classifier(map::AffinityMap::builtin());
  print(walk(classifier, root));
  return 0;
}
