/*
 * Answers what a path would be after the steps added so far, by tracing it back through a log of
 * changes to a place on today's disk. `add` splits a step into changes and `push` numbers and
 * indexes them; `look` walks them from newest to oldest, and the public questions rest on it.
 * Steps must be added in plan order, because a change's number is its age. The disk is only read,
 * at the moment of the question.
 */
#include "plan_state.hpp"

#include "zelto_fsops/check/check.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_platform/files.hpp>

#include <algorithm>
#include <string>
#include <string_view>

namespace zelto_fsops::check {

namespace {

namespace files = zelto_platform::files;
namespace parts = zelto_base::path_parts;

// A link chain longer than this is taken for a loop.
constexpr int kMostLinks = 40;

// `path` below `base`: the components after those of `base`, joined onto `onto`.
Path moved_under(const Path& path, const Path& base, const Path& onto) {
  const auto all = parts::components(path.native());
  const auto skip = parts::components(base.native()).size();
  std::string out = onto.native();
  for (std::size_t i = skip; i < all.size(); ++i) out = parts::join(out, all[i]);
  return out;
}

// Without its trailing "/", which would make a file on the way look missing.
std::optional<Path> parent_of(const Path& p) {
  auto front = parts::before_name(p.native());
  if (!front || front->empty()) return std::nullopt;
  std::string_view text = *front;
  while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  return Path(std::string(text));
}

}  // namespace

std::optional<std::size_t> PlanState::newest_touching(const Path& p, std::size_t bound) const {
  std::optional<std::size_t> best;
  std::string prefix;
  for (const auto c : parts::components(p.native())) {
    prefix = parts::join(prefix, c);
    const auto it = touching_.find(parts::same_key(prefix));
    if (it == touching_.end()) continue;
    const auto& seqs = it->second;
    // `lower_bound` finds the first number not below `bound`, so the one before it is the newest
    // older change. With numbers 1, 4, 7 and bound 4 that is 1; when it lands on the first entry,
    // this prefix has no older change.
    auto at = std::lower_bound(seqs.begin(), seqs.end(), bound);
    if (at == seqs.begin()) continue;
    --at;
    if (!best || *at > *best) best = *at;
  }
  return best;
}

// After a move of /a to /b, a question about /b/x becomes one about /a/x, and the disk is asked
// for /a/x. `bound` drops to the change just handled, so the renamed question meets older changes
// only and the loop must end.
PlanState::Seen PlanState::look(const Path& p) const {
  Path q = p;
  // Newest change first: each one that put something at or above the path sends the
  // question on to where that something came from.
  std::size_t bound = changes_.size();
  while (const auto n = newest_touching(q, bound)) {
    bound = *n;
    const Change& c = changes_[*n];
    if (c.kind != Kind::gone && parts::starts_with(q.native(), c.to.native())) {
      const bool at = parts::same(q.native(), c.to.native());
      switch (c.kind) {
        case Kind::folder:
          // A folder the plan makes starts empty. Anything put into it later has a higher number
          // and would have been met first, so a path below it is absent here.
          if (at) return {Seen::Is::made_folder, {}};
          return {};
        case Kind::link:
          if (at) return {Seen::Is::link, c.from};
          q = moved_under(q, c.to, c.from);
          continue;
        case Kind::move:
        case Kind::copy:
        case Kind::gone:
          q = moved_under(q, c.to, c.from);
          continue;
      }
    }
    // The path was not under what the change put down, so being under what it took away means it
    // is gone. A copy leaves its source alone and has no such case.
    if ((c.kind == Kind::move || c.kind == Kind::gone) &&
        parts::starts_with(q.native(), c.from.native())) {
      return {};
    }
  }
  // `lstat` does not follow a final link, so a dangling link on disk counts as present.
  if (!files::lstat(q)) return {};
  return {Seen::Is::disk, q};
}

bool PlanState::exists(const Path& p) const {
  return look(p).is != Seen::Is::absent;
}

bool PlanState::is_folder(const Path& p) const {
  Path q = p;
  // Each hop replaces the link by its target, taken from the link's own folder, and asks again, as
  // the target may itself be something the plan made or moved. Running out of hops answers false.
  for (int hops = 0; hops < kMostLinks; ++hops) {
    const Seen s = look(q);
    switch (s.is) {
      case Seen::Is::absent:
        return false;
      case Seen::Is::made_folder:
        return true;
      case Seen::Is::disk: {
        const auto st = files::stat(s.path);
        return st && st->type == files::Type::folder;
      }
      case Seen::Is::link: {
        const auto front = parts::before_name(q.native());
        q = Path(parts::join(front ? *front : std::string_view(), s.path.native()));
        continue;
      }
    }
  }
  return false;
}

std::optional<Path> PlanState::on_disk(const Path& p) const {
  const Seen s = look(p);
  if (s.is != Seen::Is::disk) return std::nullopt;
  return s.path;
}

std::optional<Path> PlanState::existing_ancestor(const Path& p) const {
  for (auto at = parent_of(p); at; at = parent_of(*at)) {
    if (exists(*at)) return at;
  }
  return std::nullopt;
}

void PlanState::push(Change c) {
  const std::size_t n = changes_.size();
  // Numbers go in as they grow, which keeps each list sorted for the binary search in
  // `newest_touching`. A change is filed under the path it fills, the path it empties, or both for
  // a move; the check on `back()` keeps a number single when both share a key.
  if (c.kind != Kind::gone) touching_[parts::same_key(c.to.native())].push_back(n);
  if (c.kind == Kind::move || c.kind == Kind::gone) {
    auto& seqs = touching_[parts::same_key(c.from.native())];
    if (seqs.empty() || seqs.back() != n) seqs.push_back(n);
  }
  changes_.push_back(std::move(c));
}

void PlanState::make_parents(const Path& p) {
  std::vector<Path> missing;
  for (auto at = parent_of(p); at && !exists(*at); at = parent_of(*at)) missing.push_back(*at);
  // Shallowest first matters: were /a recorded after /a/b, `look` would meet /a first, take it for
  // a new empty folder and call /a/b absent.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    push({Kind::folder, {}, *it});
  }
}

void PlanState::add(const Op& op) {
  if (const auto* r = std::get_if<Relocate>(&op)) {
    make_parents(r->dst);
    switch (r->mode) {
      case Mode::LinkOnly:
        push({Kind::link, r->src, r->dst});
        break;
      case Mode::Move:
        push({Kind::move, r->src, r->dst});
        break;
      case Mode::MoveAndLink:
        push({Kind::move, r->src, r->dst});
        // For a link, `from` is the target and `to` is where the link stands, so the paths swap.
        // The link must come after the move, or the move would be the newer change and make `src`
        // absent.
        push({Kind::link, r->dst, r->src});
        break;
      case Mode::CopyVerify:
        push({Kind::copy, r->src, r->dst});
        // Recorded after the copy, so a question about `dst` that is sent back to `src` looks only
        // at older changes and does not see the source as gone.
        push({Kind::gone, r->src, {}});
        break;
      case Mode::CopyVerifyAndLink:
        push({Kind::copy, r->src, r->dst});
        push({Kind::gone, r->src, {}});
        push({Kind::link, r->dst, r->src});
        break;
    }
  } else if (const auto* n = std::get_if<Rename>(&op)) {
    if (!invalid_name(n->new_name)) push({Kind::move, n->src, renamed(n->src, n->new_name)});
  } else {
    const auto& w = std::get<ReplaceWithLink>(op);
    make_parents(w.hold);
    push({Kind::move, w.src, w.hold});
    push({Kind::link, w.target, w.src});
  }
}

}  // namespace zelto_fsops::check
