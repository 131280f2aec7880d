// Completing and rolling back one interrupted step, as Executor::recover does it.
#pragma once

#include "zelto_fsops/journal.hpp"
#include "zelto_fsops/recovery.hpp"

#include <expected>
#include <optional>

namespace zelto_fsops::recovery::detail {

// Makes the missing link of a finished step (clearing an empty folder in its place).
std::expected<void, Error> complete(const journal::JournalLine& line, const OpState& state);

// Puts the step's disk back as it was before it began; answers where a half-made copy
// was parked, if one was.
std::expected<std::optional<Path>, Error> roll_back(const journal::JournalLine& line,
                                                    const OpState& state);

}  // namespace zelto_fsops::recovery::detail
