#include "zelto_desktop_lib/plans/note_store.hpp"

#include "zelto_desktop_lib/core/store_lock.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/record.hpp>

namespace zelto_desktop_lib::plans {

namespace {

// 500 notes of long summaries stay far below this; a larger file is not ours.
constexpr std::size_t kStoreMaxBytes = 16u << 20;

struct Stored {
  bool unreadable = false;  // there is a file, and it is not a store of notes
  Notes notes;
};

Stored read_store(const std::filesystem::path& data_dir) {
  auto text = zelto_base::file_read::whole(data_dir / kNotesStore, kStoreMaxBytes);
  if (!text) return {text.error() != std::errc::no_such_file_or_directory, {}};
  auto notes = zelto_base::record::decode<Notes>(*text);
  if (!notes) return {true, {}};
  return {false, std::move(*notes)};
}

}  // namespace

Notes load_notes(const std::filesystem::path& data_dir) {
  return read_store(data_dir).notes;
}

std::string notes_text(const Notes& notes) {
  zelto_base::record::Json j = zelto_base::record::Json::object();
  for (const auto& [id, note] : notes) j[id] = note;  // a std::map is in byte order
  return zelto_base::record::pretty(j);
}

std::expected<void, std::error_code> record_note(AppState& state, const std::string& plan_id,
                                                 Note note) {
  const auto& dir = state.data_dir();
  auto held = StoreLock::take(state.plan_notes_lock, dir / kNotesStore);
  if (!held) return std::unexpected(held.error());
  Stored stored = read_store(dir);
  stored.notes.insert_or_assign(plan_id, std::move(note));
  // Plan ids grow with time, so the smallest are the oldest.
  while (stored.notes.size() > kMaxNotes) stored.notes.erase(stored.notes.begin());
  if (auto r = zelto_base::atomic_file::make_dirs(dir, 0700); !r) return r;
  const auto path = dir / kNotesStore;
  if (stored.unreadable) {
    if (auto r = zelto_base::atomic_file::move_aside(path); !r) return r;
  }
  return zelto_base::atomic_file::write(path, notes_text(stored.notes), 0600);
}

}  // namespace zelto_desktop_lib::plans
