// The update check store, update.json in the data directory: when the last completed
// check ran and the newer version it found.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zelto_desktop_lib::update {

inline constexpr std::string_view kStoreName = "update.json";
inline constexpr std::size_t kNotesChars = 400;

struct Latest {
  std::string version;
  std::string url;
  std::string notes;  // at most kNotesChars characters
  Json to_json() const;
};

struct LastCheck {
  std::optional<std::uint64_t> update_at;  // seconds since 1970
  std::optional<Latest> latest;
};

// A missing, unreadable or malformed store reads as the empty record.
LastCheck load_last_check(const std::filesystem::path& data_dir);
// Rewrites the store whole (temporary file, sync, rename); a failure keeps the old one.
void save_last_check(const std::filesystem::path& data_dir, const LastCheck& record);

// update_get's reply: the stored notice only while it is newer than this version.
Json update_status(const std::filesystem::path& data_dir);

// The first `chars` Unicode scalar values of a text.
std::string first_chars(std::string_view text, std::size_t chars);

}  // namespace zelto_desktop_lib::update
