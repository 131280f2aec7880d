// The planner's read-only tools run against the scan the request is about. A call never
// fails: every problem is a result in the error shape, which the model reads and can
// correct.
#pragma once

#include "zelto_desktop_lib/ai/known.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_ai/conversation.hpp>
#include <zelto_scan/volumes.hpp>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace zelto_desktop_lib::ai {

// What every call of one planner run reads; the view and volumes must outlive it.
struct ToolScope {
  ToolScope(const view::ScanView& view, const std::vector<zelto_scan::volumes::Volume>& volumes,
            std::string user);

  const view::ScanView& view;
  const std::vector<zelto_scan::volumes::Volume>& volumes;
  std::string user;  // the name masked as "{USER}"
  std::vector<Known> known;
};

inline constexpr std::string_view kNotInSummary =
    "Only folders in this scan's summary are known: the largest folders of each purpose, mixed "
    "folders and the scanned folder's direct subfolders.";

// The result of one call, cut to `budget` bytes of compact JSON.
nlohmann::json run_tool(const zelto_ai::tools::ToolCall& call, const ToolScope& scope,
                        std::size_t budget);

}  // namespace zelto_desktop_lib::ai
