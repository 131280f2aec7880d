// The reply of dup_plan: the plan preview (none when nothing is to be done), its summary
// and how many copies were left out because their contents differ from the kept copy.
#pragma once

#include "zelto_desktop_lib/plans/records.hpp"

#include <zelto_base/record.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace zelto_desktop_lib::dup {

struct PlanReply {
  std::optional<plans::PlanView> preview;
  std::string summary;
  std::uint64_t skipped = 0;
};

std::expected<zelto_base::record::Json, std::string> write_json(const PlanReply& reply);

}  // namespace zelto_desktop_lib::dup
