#include "zelto_desktop_lib/plans/running.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_fsops/plan.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace zelto_desktop_lib::plans {

namespace {

std::string lock_error(const std::filesystem::path& path, int code) {
  return "계획 잠금 파일을 쓸 수 없습니다: " + zelto_base::path_text::lossy(path.native()) + " (" +
         std::system_category().message(code) + ")";
}

}  // namespace

PlanClaim::~PlanClaim() {
  if (owner_ != nullptr) owner_->release(*this);
}

std::expected<std::optional<zelto_base::UniqueFd>, std::string> RunningPlans::lock_file(
    const std::filesystem::path& path) const {
  // A holder that ends removes its file; one opened just before that removal is locked in
  // vain, as nobody else finds it under the name, so it is opened again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    zelto_base::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return std::unexpected(lock_error(path, errno));
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return std::optional<zelto_base::UniqueFd>();
      if (errno == EINTR) continue;
      return std::unexpected(lock_error(path, errno));
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd.get(), &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      return std::optional<zelto_base::UniqueFd>(std::move(fd));
    }
  }
  return std::unexpected(lock_error(path, EAGAIN));
}

std::expected<PlanClaim, ClaimRefused> RunningPlans::claim(std::string_view plan_id) {
  std::lock_guard lock(mu_);
  if (ids_.contains(plan_id)) return std::unexpected(ClaimRefused{true, busy_text(plan_id)});
  std::filesystem::path path;
  zelto_base::UniqueFd fd;
  // Only a well-formed id becomes a file name; any other cannot have been run, so this
  // process alone looks after it.
  if (!lock_dir_.empty() && zelto_fsops::valid_plan_id(plan_id)) {
    if (auto made = zelto_base::atomic_file::make_dirs(lock_dir_, 0700); !made) {
      return std::unexpected(ClaimRefused{false, lock_error(lock_dir_, made.error().value())});
    }
    path = lock_dir_ / ("plan-" + std::string(plan_id) + ".lock");
    auto taken = lock_file(path);
    if (!taken) return std::unexpected(ClaimRefused{false, taken.error()});
    if (!*taken) return std::unexpected(ClaimRefused{true, busy_text(plan_id)});
    fd = std::move(**taken);
  }
  ids_.emplace(plan_id);
  PlanClaim claim(*this, std::string(plan_id));
  claim.lock_path_ = std::move(path);
  claim.lock_ = std::move(fd);
  return claim;
}

bool RunningPlans::holds(std::string_view plan_id) const {
  std::lock_guard lock(mu_);
  return ids_.contains(plan_id);
}

void RunningPlans::release(PlanClaim& claim) {
  // Removed while still locked, so that a claim waiting on the old file tries again.
  if (!claim.lock_path_.empty()) (void)::unlink(claim.lock_path_.c_str());
  claim.lock_.reset();
  std::lock_guard lock(mu_);
  ids_.erase(claim.id_);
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
