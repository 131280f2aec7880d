// plan-notes.json: the notes left on plans that outside clients ran, at most the 500
// newest, read by the work history and written by the MCP server's run tool.
#pragma once

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/plans/note.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zelto_desktop_lib::plans {

inline constexpr std::string_view kNotesStore = "plan-notes.json";
inline constexpr std::size_t kMaxNotes = 500;

// The notes of the data folder; none when the store is missing, unreadable or holds one
// entry that is not a note. Never fails.
Notes load_notes(const std::filesystem::path& data_dir);

// The store's written form: keys in byte order, two-space indent, no final line break.
std::string notes_text(const Notes& notes);

// Inserts or replaces the note of `plan_id` under the state's notes lock, drops the
// smallest plan ids beyond 500 and writes the store through the atomic writer; a store
// that could not be read is kept as "plan-notes.json.bad" first. The run goes on whatever
// this answers.
std::expected<void, std::error_code> record_note(AppState& state, const std::string& plan_id,
                                                 Note note);

}  // namespace zelto_desktop_lib::plans
