/*
 * Keeps the picked subtitle of each video in one JSON file in the data folder. Lookups read the
 * whole file anew, and remember reads it, changes one entry, prunes old ones and writes everything
 * back. Nothing here takes a lock, so callers that may run remember at the same time must hold one
 * around it.
 */
#include "zelto_desktop_lib/subtitle/store.hpp"

#include "zelto_desktop_lib/browse/regular_file.hpp"

#include <zelto_base/atomic_file.hpp>

#include <fcntl.h>
#include <algorithm>
#include <vector>

namespace zelto_desktop_lib::subtitle {

namespace {

// 2000 picks of two long paths each stay far below this; a larger file is not ours.
constexpr std::size_t kStoreMaxBytes = 32u << 20;

// Both missing and unreadable stores yield no picks; the state keeps them apart because remember
// must not overwrite an unreadable one.
struct Stored {
  enum class State : std::uint8_t { missing, read, unreadable };
  State state = State::missing;
  PickMap picks;
};

std::filesystem::path store_path(const std::filesystem::path& data_dir) {
  return data_dir / kStoreName;
}

Stored read_store(const std::filesystem::path& data_dir) {
  const auto path = store_path(data_dir);
  // Asking for one byte more than the limit tells a file of exactly the limit from a larger one.
  auto file = browse::read_prefix(AT_FDCWD, path.c_str(), kStoreMaxBytes + 1);
  if (!file) {
    if (file.error() == std::errc::no_such_file_or_directory) return {};
    return {Stored::State::unreadable, {}};
  }
  if (file->bytes.size() > kStoreMaxBytes) return {Stored::State::unreadable, {}};
  auto picks = zelto_base::record::decode<PickMap>(file->bytes);
  if (!picks) return {Stored::State::unreadable, {}};
  return {Stored::State::read, std::move(*picks)};
}

}  // namespace

std::string to_text(const PickMap& picks) {
  zelto_base::record::Json j = zelto_base::record::Json::object();
  for (const auto& [key, pick] : picks) j[key] = pick;
  return zelto_base::record::compact(j);
}

PickMap load(const std::filesystem::path& data_dir) {
  return read_store(data_dir).picks;
}

std::optional<std::string> mapped(const std::filesystem::path& data_dir, std::string_view video) {
  const PickMap picks = load(data_dir);
  const auto it = picks.find(video_key(std::string(video)));
  // A pick whose file is gone counts as none, but its entry stays in the store.
  if (it == picks.end() || !browse::is_regular_file(it->second.subtitle)) return std::nullopt;
  return it->second.subtitle;
}

void prune(PickMap& picks) {
  if (picks.size() <= kMaxPicks) return;
  std::vector<std::uint64_t> times;
  times.reserve(picks.size());
  for (const auto& [key, pick] : picks) times.push_back(pick.at);
  std::sort(times.begin(), times.end());
  // With a limit of 3 and times 1 to 5, times[5 - 3] is 3, so 1 and 2 go. Picks sharing the cut
  // time all stay, so the map can remain above the limit.
  const std::uint64_t cut = times[times.size() - kMaxPicks];
  std::erase_if(picks, [cut](const auto& entry) { return entry.second.at < cut; });
}

std::expected<void, std::error_code> remember(const std::filesystem::path& data_dir,
                                              std::string_view video,
                                              const std::optional<std::string>& subtitle,
                                              std::uint64_t at) {
  Stored stored = read_store(data_dir);
  const std::string key = video_key(std::string(video));
  if (subtitle) {
    stored.picks.insert_or_assign(key, Pick{*subtitle, at});
  } else if (stored.picks.erase(key) == 0) {
    // Forgetting a pick that is not there writes nothing, and so leaves an unreadable store where
    // it is.
    return {};
  }
  prune(stored.picks);
  if (auto r = zelto_base::atomic_file::make_dirs(data_dir, 0700); !r) return r;
  const auto path = store_path(data_dir);
  // The picks in a store that cannot be read are kept for the user rather than lost.
  if (stored.state == Stored::State::unreadable) {
    // This must come before the write below, which would replace the old file; if the move fails,
    // nothing is written.
    if (auto r = zelto_base::atomic_file::move_aside(path); !r) return r;
  }
  return zelto_base::atomic_file::write(path, to_text(stored.picks), 0600);
}

}  // namespace zelto_desktop_lib::subtitle
