// File-system event notification over inotify: one instance, a watch per folder of each
// watched root, reports handed to a callback on the notifier's own thread.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace zelto_platform::fsevents {

enum class Kind : std::uint8_t { any, access, create, modify, remove, other };
enum class Modify : std::uint8_t { any, data, metadata, name, other };

struct Event {
  Kind kind = Kind::any;
  Modify modify = Modify::any;  // read for Kind::modify only
  std::vector<std::string> paths;
  bool rescan = false;  // detail was lost under the root: look at all of it again
  // Found while placing the watches: changed at or after the `since` of the watch, before
  // its folder's watch was in place (a folder whose own entries cannot tell comes as a
  // rename of the folder).
  bool early = false;
};

// A root that could not be watched (whole). `code` is the errno: ENOENT when the root is
// gone, ENOSPC (fs.inotify.max_user_watches) or EMFILE (max_user_instances) at the limits.
struct Error {
  int code = 0;
};

struct Report {
  std::optional<std::uint64_t> id;  // the watch id of the root it came from, when known
  std::variant<Event, Error> body;
};

using Handler = std::function<void(Report)>;

class Notifier {
 public:
  // Fails when no inotify instance can be made (EMFILE at max_user_instances).
  static std::expected<std::unique_ptr<Notifier>, std::error_code> create(Handler handler);
  virtual ~Notifier() = default;

  // Watches every folder under `path` (links not followed, never into another file system,
  // never one folder twice however many names reach it) under `id`. Placed on a thread of
  // its own, so that a large tree holds nobody; folders created or moved in later are
  // watched too and listed once watched, so that entries made before their watch are
  // reported. Folders are opened relative to their parent, so depth has no limit; one that
  // still cannot be watched makes the root report a rescan. With `since` (nanoseconds since
  // 1970, on the clock of the file times), what changed from then until each folder's watch
  // was placed is reported as early events. A failure arrives as an Error report; at a
  // limit the root's watches placed so far are removed again.
  virtual void watch(const std::string& path, std::uint64_t id,
                     std::optional<std::int64_t> since) = 0;
  void watch(const std::string& path, std::uint64_t id) { watch(path, id, std::nullopt); }
  virtual void unwatch(std::uint64_t id) = 0;
  // The watches placed for `id` (its placing may still go on).
  virtual std::size_t watches(std::uint64_t id) const = 0;
};

}  // namespace zelto_platform::fsevents
