// The plans this process is working on: being run, undone or recovered. One piece of work
// holds a plan at a time, so a second run or an undo of a running plan is refused, and
// recovery leaves the steps of a running plan alone instead of parking half of a live copy.
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::plans {

class RunningPlans;

// Holds one plan until it ends.
class PlanClaim {
 public:
  PlanClaim(PlanClaim&& o) noexcept : owner_(o.owner_), id_(std::move(o.id_)) {
    o.owner_ = nullptr;
  }
  PlanClaim& operator=(PlanClaim&&) = delete;
  PlanClaim(const PlanClaim&) = delete;
  PlanClaim& operator=(const PlanClaim&) = delete;
  ~PlanClaim();

  const std::string& plan_id() const { return id_; }

 private:
  friend class RunningPlans;
  PlanClaim(RunningPlans& owner, std::string id) : owner_(&owner), id_(std::move(id)) {}

  RunningPlans* owner_;
  std::string id_;
};

class RunningPlans {
 public:
  // The plan, unless some other work holds it already (none then).
  std::optional<PlanClaim> claim(std::string_view plan_id);
  bool holds(std::string_view plan_id) const;

 private:
  friend class PlanClaim;
  void release(const std::string& plan_id);

  mutable std::mutex mu_;
  std::set<std::string, std::less<>> ids_;
};

// The claims one call gathers as it goes, all released with it: the filter through which
// recovery asks which plans it may touch.
class HeldPlans {
 public:
  explicit HeldPlans(RunningPlans& running) : running_(&running) {}

  // True when this call holds the plan already or could claim it now.
  bool take(std::string_view plan_id);

 private:
  RunningPlans* running_;
  std::vector<PlanClaim> claims_;
};

// The detail of the refusal: "이미 진행 중인 계획입니다: {}".
std::string busy_text(std::string_view plan_id);

}  // namespace zelto_desktop_lib::plans
