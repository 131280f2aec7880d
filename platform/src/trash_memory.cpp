/*
 * Implements a trash by renaming each item into the bin directory and noting the path it came
 * from. Paths registered through fail_on or interrupt_on are turned down before anything moves,
 * and one lock covers both lists and the record of sent items.
 */
#include "zelto_platform/trash.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zelto_platform::trash {

std::expected<void, Error> MemoryTrash::send(const std::string& path) {
  std::lock_guard lock(lock_);
  for (const auto& [p, message] : failing_) {
    // Failing paths are checked first, so a path on both lists reports failed.
    if (p == path) return std::unexpected(Error{Error::Kind::failed, message});
  }
  for (const auto& p : interrupting_) {
    if (p == path) return std::unexpected(Error{Error::Kind::interrupted, "cancelled"});
  }
  // Each item under a number of its own, so two items of one name never meet in the bin.
  const std::string parked = bin_ + "/" + std::to_string(sent_.size());
  // rename cannot cross file systems, so the bin has to be on the same one as the item.
  if (std::rename(path.c_str(), parked.c_str()) != 0) {
    return std::unexpected(Error{Error::Kind::failed, std::strerror(errno)});
  }
  sent_.push_back(path);
  return {};
}

void MemoryTrash::fail_on(std::string path, std::string message) {
  std::lock_guard lock(lock_);
  failing_.emplace_back(std::move(path), std::move(message));
}

void MemoryTrash::interrupt_on(std::string path) {
  std::lock_guard lock(lock_);
  interrupting_.push_back(std::move(path));
}

std::vector<std::string> MemoryTrash::sent() {
  std::lock_guard lock(lock_);
  return sent_;
}

}  // namespace zelto_platform::trash
