/*
 * Keeps the result of the last update check in one small JSON file in the data directory. Loading
 * turns a missing, unreadable or malformed file into an empty record, so callers get no error.
 * Saving holds a lock while it looks at the old file, moves it aside if needed and writes the new
 * one; when a step fails it gives up silently. `update_status` joins the stored record with the
 * running version.
 */
#include "zelto_desktop_lib/update/store.hpp"

#include "zelto_desktop_lib/update/version.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_lock.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/json.hpp>
#include <zelto_base/text.hpp>

namespace zelto_desktop_lib::update {

namespace {

namespace json = zelto_base::json;

// The store holds three short texts and a number; anything much larger is not ours.
constexpr std::size_t kStoreMaxBytes = 64 * 1024;

std::filesystem::path store_path(const std::filesystem::path& data_dir) {
  return data_dir / kStoreName;
}

const std::string* text_member(const json::Node& object, std::string_view name) {
  const json::Node* n = object.find(name);
  return n != nullptr && n->kind == json::Kind::string ? &n->text : nullptr;
}

// A missing member and a null one both mean unset. A member of the wrong type rejects the whole
// record, so `"update_at": "5"` also loses a good `latest`.
std::optional<LastCheck> parse(std::string_view text) {
  auto doc = json::parse(text);
  if (!doc || !doc->is_object()) return std::nullopt;
  LastCheck out;
  if (const json::Node* at = doc->find("update_at"); at != nullptr) {
    if (at->kind == json::Kind::unsigned_integer) {
      out.update_at = at->unsigned_integer;
    } else if (at->kind != json::Kind::null) {
      return std::nullopt;
    }
  }
  if (const json::Node* latest = doc->find("latest");
      latest != nullptr && latest->kind != json::Kind::null) {
    if (!latest->is_object()) return std::nullopt;
    const auto* version = text_member(*latest, "version");
    const auto* url = text_member(*latest, "url");
    const auto* notes = text_member(*latest, "notes");
    if (version == nullptr || url == nullptr || notes == nullptr) return std::nullopt;
    out.latest = Latest{*version, *url, *notes};
  }
  return out;
}

// Unset values are written as null, which `parse` reads back as unset.
std::string to_text(const LastCheck& record) {
  Json j;
  j["update_at"] = record.update_at ? Json(*record.update_at) : Json(nullptr);
  j["latest"] = record.latest ? record.latest->to_json() : Json(nullptr);
  return j.dump(2) + "\n";
}

}  // namespace

Json Latest::to_json() const {
  Json j;
  j["version"] = version;
  j["url"] = url;
  j["notes"] = notes;
  return j;
}

LastCheck load_last_check(const std::filesystem::path& data_dir) {
  auto text = zelto_base::file_read::whole(store_path(data_dir), kStoreMaxBytes);
  if (!text) return {};
  return parse(*text).value_or(LastCheck{});
}

void save_last_check(const std::filesystem::path& data_dir, const LastCheck& record) {
  // The directory must exist before the lock, which is placed beside the store.
  if (!zelto_base::atomic_file::make_dirs(data_dir, 0700)) return;
  const auto path = store_path(data_dir);
  // Another process saving at once must not move this save's file aside as unreadable.
  auto across = zelto_base::FileLock::acquire(zelto_base::FileLock::beside(path));
  if (!across) return;
  // A store that cannot be read is kept aside for the user rather than overwritten.
  auto old = zelto_base::file_read::whole(path, kStoreMaxBytes);
  // A missing file is the normal first save; every other read error counts as unreadable.
  const bool unreadable =
      old ? !parse(*old).has_value() : old.error() != std::errc::no_such_file_or_directory;
  // If the old file cannot be moved, the save is abandoned and that file stays.
  if (unreadable && !zelto_base::atomic_file::move_aside(path)) return;
  (void)zelto_base::atomic_file::write(path, to_text(record), 0600);
}

Json update_status(const std::filesystem::path& data_dir) {
  const LastCheck stored = load_last_check(data_dir);
  Json j;
  j["current"] = std::string(current_version());
  // Compared on each call, so a stored release stops being offered once that version is running.
  j["latest"] = stored.latest && newer(stored.latest->version, current_version())
                    ? stored.latest->to_json()
                    : Json(nullptr);
  j["checked_at"] = stored.update_at ? Json(*stored.update_at) : Json(nullptr);
  return j;
}

// Counts characters, not bytes: `at` advances a whole character per step, so the cut does not
// split one. A shorter text comes back whole.
std::string first_chars(std::string_view text, std::size_t chars) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < chars && at < text.size(); ++n) {
    (void)zelto_base::text::next_char(text, at);
  }
  return std::string(text.substr(0, at));
}

}  // namespace zelto_desktop_lib::update
