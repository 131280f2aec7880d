// The planner's input text: the request and the scan, as one compact JSON object or, for
// providers that read tables better, as tab-separated text. Paths are masked.
#pragma once

#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_ai/facts.hpp>
#include <zelto_ai/provider.hpp>
#include <zelto_scan/volumes.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::ai {

struct PlannerRequest {
  std::string_view request;
  std::string_view reply_language;  // two letters
  std::string_view user;            // the name masked as "{USER}"; empty masks nothing
  bool big_payload = false;
  zelto_ai::ProviderKind kind = zelto_ai::ProviderKind::Anthropic;
};

std::string planner_input(const view::ScanView& view,
                          const std::vector<zelto_scan::volumes::Volume>& volumes,
                          const std::vector<zelto_ai::presets::FileFact>& loose,
                          const PlannerRequest& request);

// Bytes in GiB with one decimal ("1.5").
std::string gb_text(std::uint64_t bytes);

}  // namespace zelto_desktop_lib::ai
