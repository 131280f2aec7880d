// What the executor reports to its caller while it works, synchronously on the caller's
// thread. A callback's return cannot stop the work.
#pragma once

#include "zelto_fsops/path_json.hpp"

#include <cstdint>
#include <functional>

namespace zelto_fsops {

struct Progress {
  enum class Kind : std::uint8_t {
    Check,  // once, before the pre-flight check of a run: total = operations
    Run,    // before each step of a run: index = its position, path = its source
    Undo,   // before each reversal: index = steps already undone in this call
  };
  Kind kind = Kind::Check;
  std::uint64_t index = 0;  // Run and Undo
  std::uint64_t total = 0;
  Path path;  // Run and Undo: the operation's `src` as written in the plan
};

using ProgressFn = std::function<void(const Progress&)>;

}  // namespace zelto_fsops
