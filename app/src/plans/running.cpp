#include "zelto_desktop_lib/plans/running.hpp"

#include <algorithm>

namespace zelto_desktop_lib::plans {

PlanClaim::~PlanClaim() {
  if (owner_ != nullptr) owner_->release(id_);
}

std::optional<PlanClaim> RunningPlans::claim(std::string_view plan_id) {
  std::lock_guard lock(mu_);
  if (!ids_.emplace(plan_id).second) return std::nullopt;
  return PlanClaim(*this, std::string(plan_id));
}

bool RunningPlans::holds(std::string_view plan_id) const {
  std::lock_guard lock(mu_);
  return ids_.contains(plan_id);
}

void RunningPlans::release(const std::string& plan_id) {
  std::lock_guard lock(mu_);
  ids_.erase(plan_id);
}

bool HeldPlans::take(std::string_view plan_id) {
  const bool mine = std::any_of(claims_.begin(), claims_.end(),
                                [&](const PlanClaim& c) { return c.plan_id() == plan_id; });
  if (mine) return true;
  auto claim = running_->claim(plan_id);
  if (!claim) return false;
  claims_.push_back(std::move(*claim));
  return true;
}

std::string busy_text(std::string_view plan_id) {
  return "이미 진행 중인 계획입니다: " + std::string(plan_id);
}

}  // namespace zelto_desktop_lib::plans
