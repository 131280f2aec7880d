// The plans being worked on: run, undone or recovered. One piece of work holds a plan at a
// time, so a second run or an undo of a running plan is refused, and recovery leaves the
// steps of a running plan alone instead of parking half of a live copy. The hold reaches
// other processes on the same data folder (a second zelto-invoke, a tool beside the app)
// through an advisory flock on one lock file per plan, beside the in-process set.
#pragma once

#include <zelto_base/unique_fd.hpp>

#include <expected>
#include <filesystem>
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
  PlanClaim(PlanClaim&& o) noexcept
      : owner_(o.owner_),
        id_(std::move(o.id_)),
        lock_path_(std::move(o.lock_path_)),
        lock_(std::move(o.lock_)) {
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
  std::filesystem::path lock_path_;  // empty: held in this process only
  zelto_base::UniqueFd lock_;
};

// Why a plan could not be claimed; `detail` is the text the refusal shows.
struct ClaimRefused {
  bool busy = false;  // some other work, in this process or another, holds it
  std::string detail;
};

class RunningPlans {
 public:
  // Lock files go in `lock_dir` (made 0700 when first needed); an empty one keeps claims
  // within this process.
  explicit RunningPlans(std::filesystem::path lock_dir = {}) : lock_dir_(std::move(lock_dir)) {}

  // The plan, unless some other work holds it already or its lock file cannot be made.
  std::expected<PlanClaim, ClaimRefused> claim(std::string_view plan_id);
  // Held by work of this process.
  bool holds(std::string_view plan_id) const;

 private:
  friend class PlanClaim;
  void release(PlanClaim& claim);
  // Takes the plan's lock file; none when another process holds it.
  std::expected<std::optional<zelto_base::UniqueFd>, std::string> lock_file(
      const std::filesystem::path& path) const;

  const std::filesystem::path lock_dir_;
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
