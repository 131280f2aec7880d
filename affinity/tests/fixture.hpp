// Small in-memory folder trees for judge tests: files get their kinds from their names,
// and each folder is judged after its children, as the tree pass does.
#pragma once

#include "zelto_affinity/score.hpp"
#include "zelto_scan/kind.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace zelto_affinity::testing {

struct FileSpec {
  std::string name;
  std::uint64_t size = 0;
};

struct FolderSpec {
  std::string path;
  std::vector<FileSpec> files;
  std::vector<FolderSpec> folders;
};

struct Judged {
  score::Judgement judgement;
  zelto_scan::kind::Mix subtree;
  std::vector<Judged> children;
};

inline std::string last_name(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline Judged judge_tree(const score::Classifier& classifier, const FolderSpec& spec) {
  Judged out;
  zelto_scan::kind::Mix own;
  for (const auto& f : spec.files) own.add(zelto_scan::kind::of(f.name, f.size), f.size);
  out.subtree = own;

  score::FolderInput in;
  in.path = spec.path;
  for (const auto& f : spec.files) in.items.push_back({f.name, false});
  std::vector<const FolderSpec*> folders;
  for (const auto& d : spec.folders) folders.push_back(&d);
  std::sort(folders.begin(), folders.end(),
            [](const FolderSpec* a, const FolderSpec* b) { return a->path < b->path; });
  for (const auto* d : folders) {
    in.items.push_back({last_name(d->path), true});
    Judged child = judge_tree(classifier, *d);
    score::ChildStat stat;
    for (const auto& s : child.subtree.entries()) {
      if (s.kind == zelto_scan::kind::Kind::info) continue;
      stat.files += s.files;
      stat.bytes += s.bytes;
    }
    const auto& v = child.judgement.verdict;
    if (v.level <= score::level::probable) stat.category = v.category;
    in.children.push_back(stat);
    out.subtree.merge(child.subtree);
    out.children.push_back(std::move(child));
  }
  std::sort(in.items.begin(), in.items.end(),
            [](const score::Item& a, const score::Item& b) { return a.name < b.name; });
  in.subtree_mix = out.subtree.entries();
  in.own_mix = own.entries();
  out.judgement = classifier.judge(in, map::PathSegs::make(in.path));
  return out;
}

}  // namespace zelto_affinity::testing
