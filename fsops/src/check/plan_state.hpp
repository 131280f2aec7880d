// The disk as a plan's earlier steps would leave it, worked out from the disk and those
// steps without changing anything, so each step is checked against what it will meet.
#pragma once

#include "zelto_fsops/op.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelto_fsops::check {

class PlanState {
 public:
  // The path exists once the earlier steps have run (a dangling link exists).
  bool exists(const Path& p) const;
  // The path is a folder to put things in, links followed.
  bool is_folder(const Path& p) const;
  // Where the path's content lies on disk today; none for what only the plan makes.
  std::optional<Path> on_disk(const Path& p) const;

  // The deepest ancestor of `p` that exists once the earlier steps have run; none when not
  // even the first component does.
  std::optional<Path> existing_ancestor(const Path& p) const;

  // Records what one step does, in plan order.
  void add(const Op& op);

 private:
  enum class Kind { move, copy, gone, link, folder };
  struct Change {
    Kind kind;
    Path from;  // the source of a move or copy, the target of a link
    Path to;    // where the change puts something (for gone: what it takes away)
  };
  struct Seen {
    enum class Is { absent, made_folder, link, disk } is = Is::absent;
    Path path;  // the disk path (disk) or the link's target (link)
  };
  Seen look(const Path& p) const;
  // The newest change before `bound` that put something at, or took something from, the
  // path or one of its folders.
  std::optional<std::size_t> newest_touching(const Path& p, std::size_t bound) const;
  void push(Change c);
  void make_parents(const Path& p);

  std::vector<Change> changes_;
  // Change numbers, oldest first, by the path they touch, so a large plan does not make
  // every question read every change.
  std::unordered_map<std::string, std::vector<std::size_t>> touching_;
};

}  // namespace zelto_fsops::check
