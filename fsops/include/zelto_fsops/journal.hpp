// The operation journal: an append-only file of JSON lines, one when a step begins and one
// when it ends, is undone or is rolled back. Undo, history, the holding area and recovery
// read everything they know from it.
#pragma once

#include "zelto_fsops/error.hpp"
#include "zelto_fsops/op.hpp"
#include "zelto_fsops/shortcut.hpp"

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_fsops::journal {

// What a line records; the step's state is the phase of its last line. "undoing" is written
// before an undo touches the disk (a copy of the step's "done" line but for its phase), so a
// reversal cut short is found by recovery like a run cut short.
enum class Phase : std::uint8_t { Begin, Done, Undone, Aborted, Undoing };

inline constexpr std::array<zelto_base::record::Variant<Phase>, 5> kPhases{{
    {Phase::Begin, "begin"},
    {Phase::Done, "done"},
    {Phase::Undone, "undone"},
    {Phase::Aborted, "aborted"},
    {Phase::Undoing, "undoing"},
}};

std::string_view phase_name(Phase p);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Phase& out);
void to_json(zelto_base::record::Json& j, const Phase& p);

struct JournalLine {
  std::string plan_id;
  std::uint64_t seq = 0;  // the step's position in its plan
  Op op;
  Phase phase = Phase::Begin;
  std::optional<Path> hold;                   // where the step parked the original
  std::vector<Path> made;                     // folders the step creates, shallowest first
  std::vector<shortcut::Retarget> shortcuts;  // always empty here; the format carries it
  std::uint64_t at = 0;                       // seconds since 1970, 0 before

  // A line stamped with the current time, with no made folders and no shortcuts.
  static JournalLine make(std::string plan_id, std::uint64_t seq, Op op, Phase phase,
                          std::optional<Path> hold = std::nullopt);
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, JournalLine& out);

// Members in field order; "hold", "made" and "shortcuts" only when set. Fails with
// kInvalidUtf8Path for a path that is not UTF-8.
std::expected<zelto_base::record::Json, std::string> write_json(const JournalLine& line);

// The line as written to the file, without its "\n".
std::expected<std::string, std::string> encode(const JournalLine& line);

// The valid lines of journal text, in order. A line ends at "\n" (a "\r" before it goes
// too); blank lines, lines that are not one valid journal object and lines that are not
// UTF-8 are skipped one by one, and a torn last line is skipped.
std::vector<JournalLine> parse_lines(std::string_view text);

// One line of journal text (without its "\n") read in full; none for a line that
// parse_lines skips.
std::optional<JournalLine> decode_line(std::string_view line);

inline constexpr std::string_view kFileName = "journal.jsonl";

class Journal {
 public:
  // Touches no file.
  explicit Journal(Path file) : file_(std::move(file)) {}

  // The journal of a data folder: creates `folder` (and its parents) 0700 and answers
  // the journal at folder/journal.jsonl.
  static std::expected<Journal, Error> in_folder(const Path& folder);

  const Path& file() const { return file_; }

  // Adds one line and syncs it to the device before answering. The file is created 0600
  // (and its folder synced) when missing; the folder must exist. A torn last line left by
  // a crash is closed with "\n" first, so the new line stands on its own. A line that
  // cannot be written as UTF-8 fails with nothing written.
  std::expected<void, Error> append(const JournalLine& line) const;

  // Every valid line, in file order; a missing file has none. A file that cannot be
  // opened, or is not a regular file, is an error.
  std::expected<std::vector<JournalLine>, Error> lines() const;

  // Hands the file's bytes to `piece` in order, in pieces of any size; a missing file
  // hands none. Errors as lines().
  std::expected<void, Error> chunks(const std::function<void(std::string_view)>& piece) const;

  // The steps of a plan that are finished and not undone, each by its last ("done")
  // line, by step number.
  std::expected<std::vector<JournalLine>, Error> undoable(std::string_view plan_id) const;

 private:
  Path file_;
};

// The finished, not undone steps among `lines` for one plan (the rule of undoable).
std::vector<JournalLine> undoable_of(const std::vector<JournalLine>& lines,
                                     std::string_view plan_id);

}  // namespace zelto_fsops::journal
