// subtitle-map.json: the subtitle the user chose for each video, kept across sessions.
#pragma once

#include "zelto_desktop_lib/subtitle/pick.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zelto_desktop_lib::subtitle {

inline constexpr std::string_view kStoreName = "subtitle-map.json";
// After a change the store keeps the most recent picks up to this many (more only when
// several share the oldest kept time).
inline constexpr std::size_t kMaxPicks = 2000;

// The store as written: compact, keys in byte order.
std::string to_text(const PickMap& picks);

// The store of `data_dir`; empty when the file is missing, unreadable or malformed.
PickMap load(const std::filesystem::path& data_dir);

// The subtitle remembered for `video` when it is still a regular file.
std::optional<std::string> mapped(const std::filesystem::path& data_dir, std::string_view video);

// Drops the picks older than the kMaxPicks-th newest.
void prune(PickMap& picks);

// Remembers `subtitle` for `video` at `at` (seconds since 1970), or forgets the video's
// pick when there is no subtitle; forgetting what is not there writes nothing. An
// unreadable store is first kept aside as subtitle-map.json.bad. Callers serialise
// changes of one data directory; the file is replaced whole, never torn.
std::expected<void, std::error_code> remember(const std::filesystem::path& data_dir,
                                              std::string_view video,
                                              const std::optional<std::string>& subtitle,
                                              std::uint64_t at);

}  // namespace zelto_desktop_lib::subtitle
