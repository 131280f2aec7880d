#include "zelto_affinity/tree.hpp"

#include <zelto_base/path_text.hpp>

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <numeric>
#include <system_error>
#include <thread>

namespace zelto_affinity::tree {

using score::ChildStat;
using score::Classifier;
using score::FolderInput;
using score::Verdict;
using zelto_scan::DirNode;
using zelto_scan::kind::Kind;

namespace {

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

bool ascii_equal_fold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Version-control folders hold copies of the work, not work of their own: they must not
// sway their ancestors.
bool is_vcs_folder(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.size() > 15) return false;
  return ascii_equal_fold(name, ".git") || ascii_equal_fold(name, ".svn") ||
         ascii_equal_fold(name, ".hg");
}

bool system_flag(const Classifier& classifier, const map::PathSegs& segs) {
  for (const auto& m : classifier.maps().maps) {
    for (const auto& p : m.paths) {
      if (p.matches_prefix(segs)) return true;
    }
  }
  return false;
}

// A parent that does not come before its child cannot be trusted (a damaged store).
std::optional<std::size_t> parent_of(std::span<const DirNode> nodes, std::size_t i) {
  const auto& p = nodes[i].parent;
  if (!p || *p >= i) return std::nullopt;
  return *p;
}

}  // namespace

std::size_t workers_for(long online) {
  if (online <= 0) return 1;
  const auto n = static_cast<std::size_t>(online);
  return std::clamp<std::size_t>(n - 1, 1, kMaxWorkers);
}

std::size_t worker_count() {
  return workers_for(::sysconf(_SC_NPROCESSORS_ONLN));
}

void sort_by_depth(std::vector<std::size_t>& order, std::span<const DirNode> nodes) {
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return nodes[a].depth > nodes[b].depth; });
}

Context Context::prepare(const Classifier& classifier, std::span<const DirNode> nodes) {
  Context ctx;
  ctx.nodes = nodes;
  ctx.classifier = &classifier;
  const std::size_t n = nodes.size();
  ctx.segs.reserve(n);
  for (const auto& node : nodes) {
    ctx.segs.push_back(map::PathSegs::make(zelto_base::path_text::lossy(node.path)));
  }
  std::vector<bool> system(n);
  for (std::size_t i = 0; i < n; ++i) system[i] = system_flag(classifier, ctx.segs[i]);

  ctx.children.resize(n);
  ctx.subtree.reserve(n);
  for (const auto& node : nodes) ctx.subtree.push_back(node.kinds);
  for (std::size_t i = n; i-- > 1;) {
    const auto parent = parent_of(nodes, i);
    if (!parent) continue;
    if (is_vcs_folder(nodes[i].path)) continue;
    // A system folder inside a user folder says nothing about the user folder.
    if (system[i] && !system[*parent]) continue;
    ctx.children[*parent].push_back(i);
    ctx.subtree[*parent].merge(ctx.subtree[i]);
  }
  for (auto& c : ctx.children) std::reverse(c.begin(), c.end());
  return ctx;
}

FolderResult judge_folder(const Context& ctx, std::size_t i,
                          std::span<const std::optional<Verdict>> slots) {
  const DirNode& node = ctx.nodes[i];
  FolderInput in;
  in.items.reserve(node.children.size());
  for (const auto child : node.children)
    in.items.push_back({std::string(child.name), child.is_dir});
  for (const std::size_t c : ctx.children[i]) {
    ChildStat stat;
    for (const auto& s : ctx.subtree[c].entries()) {
      if (s.kind == Kind::info) continue;
      stat.files = add_sat(stat.files, s.files);
      stat.bytes = add_sat(stat.bytes, s.bytes);
    }
    // Present for every child of a well-formed tree; a child with a damaged depth that
    // is not judged yet simply counts as having no category.
    const auto& v = slots[c];
    if (v && v->level <= score::level::probable) stat.category = v->category;
    in.children.push_back(stat);
  }
  in.path = zelto_base::path_text::lossy(node.path);
  in.subtree_mix = ctx.subtree[i].entries();
  in.own_mix = node.kinds.entries();
  score::Judgement j = ctx.classifier->judge(in, ctx.segs[i]);
  return FolderResult{i, std::move(j.verdict), std::move(j.child_flags)};
}

void run_levels(std::span<const std::size_t> order, std::span<const std::uint16_t> depth,
                std::size_t workers, const std::function<FolderResult(std::size_t)>& judge,
                const std::function<void(FolderResult&&)>& apply,
                const std::function<void(std::uint64_t done)>& after_batch) {
  const std::size_t n = order.size();
  std::uint64_t done = 0;
  std::vector<FolderResult> results;
  std::size_t pos = 0;
  while (pos < n) {
    const std::uint16_t d = depth[order[pos]];
    std::size_t level_end = pos;
    while (level_end < n && depth[order[level_end]] == d) ++level_end;
    while (pos < level_end) {
      const std::size_t batch_end = std::min(pos + kBatch, level_end);
      const std::size_t size = batch_end - pos;
      const auto batch = order.subspan(pos, size);
      results.clear();
      results.resize(size);
      if (workers > 1 && level_end - pos >= kParallelLeast) {
        const std::size_t piece = (size + workers - 1) / workers;
        const std::size_t pieces = (size + piece - 1) / piece;
        std::vector<std::exception_ptr> errors(pieces);
        auto run_piece = [&](std::size_t p) {
          try {
            const std::size_t end = std::min(size, (p + 1) * piece);
            for (std::size_t k = p * piece; k < end; ++k) results[k] = judge(batch[k]);
          } catch (...) {
            errors[p] = std::current_exception();
          }
        };
        {
          std::vector<std::jthread> threads;
          threads.reserve(pieces);
          for (std::size_t p = 0; p < pieces; ++p) {
            try {
              threads.emplace_back(run_piece, p);
            } catch (const std::system_error&) {
              // No thread to be had: this piece runs here instead.
              run_piece(p);
            }
          }
        }  // joins every worker
        for (const auto& e : errors) {
          if (e) std::rethrow_exception(e);
        }
      } else {
        for (std::size_t k = 0; k < size; ++k) results[k] = judge(batch[k]);
      }
      // Applied only after the whole batch, so a serial batch sees exactly the verdicts a
      // parallel one would.
      for (auto& r : results) apply(std::move(r));
      done += size;
      after_batch(done);
      pos = batch_end;
    }
  }
}

}  // namespace zelto_affinity::tree

namespace zelto_affinity::score {

std::expected<std::vector<Verdict>, PassError> Classifier::classify_tree(
    std::span<const zelto_scan::DirNode> nodes, const TreeProgress& progress,
    std::size_t workers) const {
  try {
    const std::size_t n = nodes.size();
    const tree::Context ctx = tree::Context::prepare(*this, nodes);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    tree::sort_by_depth(order, nodes);
    std::vector<std::uint16_t> depth(n);
    for (std::size_t i = 0; i < n; ++i) depth[i] = nodes[i].depth;

    std::vector<std::optional<Verdict>> slots(n);
    auto judge = [&](std::size_t i) { return tree::judge_folder(ctx, i, slots); };
    auto apply = [&](tree::FolderResult&& r) {
      const auto& kids = ctx.children[r.index];
      const std::size_t m = std::min(kids.size(), r.child_flags.size());
      for (std::size_t k = 0; k < m; ++k) {
        if (auto& child = slots[kids[k]]) child->joins_parent = r.child_flags[k];
      }
      slots[r.index] = std::move(r.verdict);
    };
    auto after = [&](std::uint64_t done) {
      if (progress) progress(done, n);
    };
    tree::run_levels(order, depth, workers == 0 ? tree::worker_count() : workers, judge, apply,
                     after);

    std::vector<Verdict> out;
    out.reserve(n);
    for (auto& s : slots) out.push_back(s ? std::move(*s) : Verdict{});
    return out;
  } catch (const std::exception& e) {
    return std::unexpected(PassError{e.what()});
  } catch (...) {
    return std::unexpected(PassError{"unknown failure in the classification pass"});
  }
}

}  // namespace zelto_affinity::score
