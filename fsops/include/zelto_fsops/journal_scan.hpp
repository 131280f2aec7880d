// Walking a whole journal without building every line: readers that go over all of it (the
// work history) look at each line's step, phase and time, and decode in full only the few
// lines they keep. The lines seen are exactly those parse_lines keeps.
#pragma once

#include "zelto_fsops/journal.hpp"

#include <cstdint>
#include <functional>
#include <string_view>

namespace zelto_fsops::journal {

struct LineHead {
  std::string_view plan_id;  // valid during the call only
  std::uint64_t seq = 0;
  Phase phase = Phase::Begin;
  std::uint64_t at = 0;
  std::string_view text;  // the line, without its "\n"
};

using LineVisitor = std::function<void(const LineHead&)>;

// Calls `each` with the head of every valid line of journal text, in order; decode_line of
// a head's text gives the whole line.
void scan_lines(std::string_view text, const LineVisitor& each);

// The same over the journal's file, read in pieces: a head's text lives only during its
// call. Errors as Journal::lines().
std::expected<void, Error> scan_journal(const Journal& journal, const LineVisitor& each);

}  // namespace zelto_fsops::journal
