/*
 * Remembers which plans had their files emptied to the Trash, so that they are not offered for
 * undo. Two JSON files work together: one lists finished plan ids, the other lists items whose
 * move has begun but not been settled. begin_emptying must run before the move and end_emptying
 * after it, with the same item and plans. If the process dies in between, the pending line stays,
 * and load_emptied settles it by looking at whether the item is still on disk. Changes take one
 * lock, and a file that cannot be read is moved aside before it is replaced.
 */
#include "zelto_desktop_lib/hold/emptied.hpp"

#include "zelto_desktop_lib/core/store_lock.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/json.hpp>
#include <zelto_base/record.hpp>

#include <sys/stat.h>

#include <cerrno>

namespace zelto_desktop_lib::hold {

namespace {

// Far above any number of plans a user empties; a larger file is not ours.
constexpr std::size_t kStoreMaxBytes = 64u << 20;

struct Stored {
  // Missing and unreadable both come with no ids, but writers must tell them apart: an unreadable
  // file is moved aside before a new one takes its name.
  enum class State : std::uint8_t { missing, read, unreadable };
  State state = State::missing;
  std::set<std::string> ids;
};

Stored read_store(const std::filesystem::path& data_dir) {
  auto text = zelto_base::file_read::whole(data_dir / kEmptiedStore, kStoreMaxBytes);
  if (!text) {
    if (text.error() == std::errc::no_such_file_or_directory) return {};
    return {Stored::State::unreadable, {}};
  }
  auto doc = zelto_base::json::parse(*text);
  // One wrong element makes the whole file unreadable, here and in the loop below; ids read so far
  // are dropped, so a half-read list is never written back as the full one.
  if (!doc || doc->kind != zelto_base::json::Kind::array) return {Stored::State::unreadable, {}};
  Stored out{Stored::State::read, {}};
  for (const auto& item : doc->items) {
    if (item.kind != zelto_base::json::Kind::string) return {Stored::State::unreadable, {}};
    out.ids.insert(item.text);
  }
  return out;
}

struct PendingItem {
  std::string path;
  std::vector<std::string> plans;
};

// The pending file in memory, with the same three states. The same path may appear in several
// items, once for each begin_emptying.
struct Pending {
  Stored::State state = Stored::State::missing;
  std::vector<PendingItem> items;
};

// [{"path": text, "plans": [text, ...]}, ...]
Pending read_pending(const std::filesystem::path& data_dir) {
  auto text = zelto_base::file_read::whole(data_dir / kPendingStore, kStoreMaxBytes);
  if (!text) {
    if (text.error() == std::errc::no_such_file_or_directory) return {};
    return {Stored::State::unreadable, {}};
  }
  auto doc = zelto_base::json::parse(*text);
  if (!doc || doc->kind != zelto_base::json::Kind::array) return {Stored::State::unreadable, {}};
  Pending out{Stored::State::read, {}};
  for (const auto& node : doc->items) {
    // find is called only on objects; for another kind of node both pointers stay null and the
    // check below rejects it.
    const auto* path = node.is_object() ? node.find("path") : nullptr;
    const auto* plans = node.is_object() ? node.find("plans") : nullptr;
    if (path == nullptr || path->kind != zelto_base::json::Kind::string || plans == nullptr ||
        plans->kind != zelto_base::json::Kind::array) {
      return {Stored::State::unreadable, {}};
    }
    PendingItem item{path->text, {}};
    for (const auto& id : plans->items) {
      if (id.kind != zelto_base::json::Kind::string) return {Stored::State::unreadable, {}};
      item.plans.push_back(id.text);
    }
    out.items.push_back(std::move(item));
  }
  return out;
}

// Gone from its place: the Trash took it, even if its answer never came.
bool gone(const std::string& path) {
  // lstat looks at the entry itself, so a link whose target is missing is still in its place.
  // ENOENT means no such entry, ENOTDIR that a parent is no longer a directory. Other errors, such
  // as denied access, do not prove it gone.
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::expected<void, std::error_code> write_pending(const std::filesystem::path& dir,
                                                   const Pending& pending) {
  const auto path = dir / kPendingStore;
  // Must come before the removal and the write below, which would both destroy the unreadable
  // file. If the move fails, nothing is changed.
  if (pending.state == Stored::State::unreadable) {
    if (auto r = zelto_base::atomic_file::move_aside(path); !r) return r;
  }
  // No items means no file. Removing one that is already absent sets no error, so this also
  // succeeds right after the move above.
  if (pending.items.empty()) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) return std::unexpected(ec);
    return {};
  }
  zelto_base::record::Json j = zelto_base::record::Json::array();
  for (const auto& item : pending.items) {
    zelto_base::record::Json row = zelto_base::record::Json::object();
    row["path"] = item.path;
    row["plans"] = item.plans;
    j.push_back(std::move(row));
  }
  // Directory and file are created for the owner alone: 0700 and 0600.
  if (auto r = zelto_base::atomic_file::make_dirs(dir, 0700); !r) return r;
  return zelto_base::atomic_file::write(path, zelto_base::record::compact(j), 0600);
}

// Both files are changed under one lock, the one beside emptied.json.
std::expected<StoreLock, std::error_code> hold_store(AppState& state) {
  return StoreLock::take(state.emptied_lock, state.data_dir() / kEmptiedStore);
}

// Under hold_store.
std::expected<void, std::error_code> add_ids(const std::filesystem::path& dir,
                                             const std::vector<std::string>& ids) {
  // With an unreadable store the set starts empty and the new file holds just the given ids.
  // Otherwise they are merged: "a" and "c" with "b" and "a" added are written as a, b, c.
  Stored stored = read_store(dir);
  stored.ids.insert(ids.begin(), ids.end());
  zelto_base::record::Json j = zelto_base::record::Json::array();
  for (const auto& id : stored.ids) j.push_back(id);  // a std::set is in byte order
  if (auto r = zelto_base::atomic_file::make_dirs(dir, 0700); !r) return r;
  const auto path = dir / kEmptiedStore;
  if (stored.state == Stored::State::unreadable) {
    if (auto r = zelto_base::atomic_file::move_aside(path); !r) return r;
  }
  return zelto_base::atomic_file::write(path, zelto_base::record::compact(j), 0600);
}

}  // namespace

// The finished ids, plus the plans of pending items that are gone from their place. A pending item
// still on disk adds nothing, as its move has not happened. Nothing is written, so the pending
// lines stay for later calls to judge again.
std::set<std::string> load_emptied(const std::filesystem::path& data_dir) {
  std::set<std::string> ids = read_store(data_dir).ids;
  for (const auto& item : read_pending(data_dir).items) {
    if (gone(item.path)) ids.insert(item.plans.begin(), item.plans.end());
  }
  return ids;
}

// Records ids as finished at once, without a pending line.
std::expected<void, std::error_code> mark_emptied(AppState& state,
                                                  const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  auto held = hold_store(state);
  if (!held) return std::unexpected(held.error());
  return add_ids(state.data_dir(), ids);
}

// Writes down the intent before the item is moved. A caller should not start the move on an error,
// since a crash would then leave no trace of these plans.
std::expected<void, std::error_code> begin_emptying(AppState& state,
                                                    const std::filesystem::path& item,
                                                    const std::vector<std::string>& plans) {
  // No plans means nothing to remember; end_emptying returns early in the same way, so the two
  // stay paired.
  if (plans.empty()) return {};
  auto held = hold_store(state);
  if (!held) return std::unexpected(held.error());
  Pending pending = read_pending(state.data_dir());
  pending.items.push_back({item.native(), plans});
  return write_pending(state.data_dir(), pending);
}

// Settles what begin_emptying wrote. If the item was not moved and is still there, only its
// pending line goes and the plans stay undoable.
std::expected<void, std::error_code> end_emptying(AppState& state,
                                                  const std::filesystem::path& item,
                                                  const std::vector<std::string>& plans,
                                                  bool moved) {
  if (plans.empty()) return {};
  auto held = hold_store(state);
  if (!held) return std::unexpected(held.error());
  const auto& dir = state.data_dir();
  // Recorded before the pending line goes, so that the plans never look undoable. An
  // answer of failure for an item that is gone all the same (an interrupted Trash may
  // have taken it) counts by what the disk shows.
  if (moved || gone(item.native())) {
    // On failure the pending line is left alone, so load_emptied still counts the plans while the
    // item is gone.
    if (auto r = add_ids(dir, plans); !r) return r;
  }
  Pending pending = read_pending(dir);
  // One line of this item, the one begin_emptying added (a path asked twice has two).
  for (auto it = pending.items.begin(); it != pending.items.end(); ++it) {
    // The plans must match in order too, so pass the same vector as to begin_emptying. Without a
    // match the items are written back as they were.
    if (it->path == item.native() && it->plans == plans) {
      pending.items.erase(it);
      break;
    }
  }
  return write_pending(dir, pending);
}

}  // namespace zelto_desktop_lib::hold
