/*
 * Keeps the settings as a JSON file in the data folder. load reads, parses and normalises them,
 * and gives the defaults when reading or parsing fails; save normalises a copy, writes it and
 * returns it. Callers should go on with the returned settings, since they can differ from those
 * passed in. No lock is taken here, so a caller that loads, changes and saves must hold one across
 * all three.
 */
#include "zelto_desktop_lib/core/settings.hpp"

#include "zelto_desktop_lib/core/path_parts.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/json.hpp>
#include <zelto_base/record.hpp>

#include <cerrno>

namespace zelto_desktop_lib::settings {

namespace {

namespace record = zelto_base::record;

struct Stored {
  Settings s;
};

// Members in file order; every one may be missing.
const record::Description<Settings>& stored_settings() {
  static const Settings d;
  static const record::Description<Settings> desc{
      "Settings",
      {record::def("cache_minutes", &Settings::cache_minutes, d.cache_minutes),
       record::def("tray", &Settings::tray, d.tray),
       record::def("watch", &Settings::watch, d.watch),
       record::def("mcp_enabled", &Settings::mcp_enabled, d.mcp_enabled),
       record::def("mcp_port", &Settings::mcp_port, d.mcp_port),
       record::def("exclude", &Settings::exclude, std::vector<std::string>{}),
       record::def("network_ask", &Settings::network_ask, d.network_ask),
       // a file from before revisions counts as revision 0
       record::def("rev", &Settings::rev, 0u)}};
  return desc;
}

record::Result read_record(const record::Node& n, Stored& out) {
  return stored_settings().read(n, out.s);
}

std::uint32_t clamp_minutes(std::uint32_t m) {
  if (m < kMinCacheMinutes) return kMinCacheMinutes;
  if (m > kMaxCacheMinutes) return kMaxCacheMinutes;
  return m;
}

// The rules shared by loading and saving.
void normalise_common(Settings& s) {
  s.cache_minutes = clamp_minutes(s.cache_minutes);
  // Ports below 1024 are by default reserved for privileged processes on Linux, so such a value, 0
  // included, is replaced rather than refused.
  if (s.mcp_port < 1024) s.mcp_port = kDefaultMcpPort;
  s.rev = kRevision;
}

std::filesystem::path store_path(const std::filesystem::path& data_dir) {
  return data_dir / kFileName;
}

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path) {
  return zelto_base::file_read::whole(path, kMaxFileBytes);
}

std::optional<Settings> parse(std::string_view text) {
  auto doc = zelto_base::json::parse(text);
  if (!doc) return std::nullopt;
  Stored stored;
  if (!read_record(*doc, stored)) return std::nullopt;
  return stored.s;
}

}  // namespace

std::vector<std::string> Settings::exclude_under(const std::filesystem::path& root) const {
  std::vector<std::string> out;
  const std::string& r = root.native();
  for (const auto& entry : exclude) {
    // The second test drops an entry equal to the root, since each then starts with the other: for
    // root /a, /a/b is listed and /a is not.
    if (path_parts::starts_with(entry, r) && !path_parts::starts_with(r, entry))
      out.push_back(entry);
  }
  return out;
}

// The MCP fields and the revision are left out of what is sent.
Json View::to_json() const {
  Json j;
  j["cache_minutes"] = cache_minutes;
  j["cache_entries"] = cache_entries;
  j["tray"] = tray;
  j["watch"] = watch;
  j["exclude"] = exclude;
  j["network_ask"] = network_ask;
  return j;
}

View view_of(const Settings& s, std::uint64_t cache_entries) {
  return View{s.cache_minutes, cache_entries, s.tray, s.watch, s.exclude, s.network_ask};
}

std::string to_text(const Settings& s) {
  Json j;
  stored_settings().write(j, s);
  return record::pretty(j);
}

Settings load(const std::filesystem::path& data_dir) {
  auto text = read_file(store_path(data_dir));
  // A missing file and a broken one both give defaults without an error. A broken one stays on
  // disk until save moves it aside.
  if (!text) return Settings{};
  auto parsed = parse(*text);
  if (!parsed) return Settings{};
  Settings s = *parsed;
  // Revision 0 used 60 minutes as its default; such files mean the new default.
  if (s.rev < kRevision && s.cache_minutes == 60) s.cache_minutes = 1440;
  // Has to follow the revision test above: it sets rev to the current revision, after which an old
  // default of 60 could not be told from a chosen one.
  normalise_common(s);
  return s;
}

std::expected<Settings, std::error_code> save(const std::filesystem::path& data_dir,
                                              const Settings& s) {
  Settings out = s;
  normalise_common(out);
  if (auto r = zelto_base::atomic_file::make_dirs(data_dir, 0700); !r)
    return std::unexpected(r.error());
  const auto path = store_path(data_dir);
  // Keep whatever could not be read for the user to look at, rather than overwrite it.
  const std::string text = to_text(out);
  // Checked before the old file is touched, so settings that are too large leave it in place. The
  // limit is the one used for reading.
  if (text.size() > kMaxFileBytes)
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  auto old = read_file(path);
  // No file at all is an ordinary first save. A different read error, or text that does not parse,
  // counts as unreadable.
  const bool unreadable =
      old ? !parse(*old).has_value() : old.error() != std::errc::no_such_file_or_directory;
  if (unreadable) {
    // If the old file cannot be moved, the save stops here and writes nothing over it.
    if (auto r = zelto_base::atomic_file::move_aside(path); !r) return std::unexpected(r.error());
  }
  if (auto r = zelto_base::atomic_file::write(path, text, 0600); !r) {
    return std::unexpected(r.error());
  }
  return out;
}

}  // namespace zelto_desktop_lib::settings
