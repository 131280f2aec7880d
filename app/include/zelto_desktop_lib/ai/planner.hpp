// One planner run: the provider is asked for a tidy plan, either in one plain request or in
// a bounded conversation in which the model may call the read-only tools first.
#pragma once

#include "zelto_desktop_lib/ai/http.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_ai/facts.hpp>
#include <zelto_ai/provider.hpp>
#include <zelto_scan/volumes.hpp>

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::ai {

inline constexpr int kMaxRounds = 7;  // requests of one tool conversation
inline constexpr std::chrono::seconds kPlannerLimit{300};
inline constexpr std::chrono::seconds kLastRequest{60};  // the least time a request gets
inline constexpr std::size_t kRoundBudget = 40960;       // bytes of tool results per round
inline constexpr std::size_t kCallsPerRound = 12;
inline constexpr std::size_t kLeastBudget = 256;  // below this no tool runs
inline constexpr std::string_view kBudgetNote =
    "Tool budget used up. Reply now with the plan JSON, using what you already have.";

struct PlannerReply {
  std::string text;                     // empty when the rounds ran out
  std::vector<std::string> tools_used;  // the tools run, in order, repeats kept
};

struct PlannerCall {
  const zelto_ai::ProviderConfig& config;
  const std::optional<std::string>& key;
  const view::ScanView& view;
  const std::vector<zelto_scan::volumes::Volume>& volumes;
  const std::vector<zelto_ai::presets::FileFact>& loose;
  std::string_view request;
  std::string_view reply_language;  // two letters
  std::string_view user;            // masked as "{USER}"
};

using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

// Runs the planner; every failure ends the run (a first round refused for its tools falls
// back to one plain request). `now` is the deadline's clock.
std::expected<PlannerReply, Fail> ask(const PlannerCall& call,
                                      const MonotonicClock& now = std::chrono::steady_clock::now);

}  // namespace zelto_desktop_lib::ai
