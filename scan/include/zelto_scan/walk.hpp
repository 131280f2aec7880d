// Reading folders with the bulk reader and the walk loop that every scan driver shares.
#pragma once

#include "zelto_scan/tree.hpp"

#include "zelto_platform/dirbulk.hpp"
#include "zelto_platform/volumes.hpp"

#include <expected>
#include <functional>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace zelto_scan {

// The devices the walk must not enter: every virtual file system of the mount table except
// the one mounted at "/" (inside a container "/" itself may be an overlay).
class Fence {
 public:
  Fence() = default;
  static Fence from_mounts(const std::vector<zelto_platform::MountRecord>& mounts);
  static Fence from_system();

  bool blocks(std::uint32_t dev_major, std::uint32_t dev_minor) const;

 private:
  std::unordered_set<std::uint64_t> devices_;
};

// Called at each progress step; returns false to stop the walk there.
using Checkpoint = std::function<bool(const TreeScan&)>;

// Walks TreeScans on the calling thread, keeping one read buffer between folders.
class Walker {
 public:
  explicit Walker(Fence fence = Fence::from_system()) : fence_(std::move(fence)) {}

  // Reads the last queued folder, or sets `done` when the queue is empty. Fails only when
  // the root cannot be listed (or lies on a virtual file system).
  std::expected<void, std::error_code> step(TreeScan& scan);

  // Steps until done or until `checkpoint` returns false; true when done.
  std::expected<bool, std::error_code> run(TreeScan& scan, const Checkpoint& checkpoint = {});

 private:
  Fence fence_;
  zelto_platform::DirReader reader_;
};

}  // namespace zelto_scan
