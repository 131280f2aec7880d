// The arguments of the read-only planner tools, as a model sends them.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace zelto_ai::tools {

// The filters of "find_dirs". Reading never fails: anything unusable is absent, or the
// default for `limit`.
struct FindDirs {
  std::optional<std::string> category;       // trimmed, ASCII lower case
  std::optional<std::string> name_contains;  // trimmed, case kept
  std::optional<std::uint64_t> min_bytes;
  std::optional<std::uint32_t> older_than_days;  // larger values saturate
  std::uint32_t limit = 20;                      // 1..50

  static FindDirs parse(const nlohmann::json& args);

  bool operator==(const FindDirs&) const = default;
};

}  // namespace zelto_ai::tools
