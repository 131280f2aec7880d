/*
 * Sends work progress to the app once a handle has been set, and holds back notices that come too
 * close together. A Throttle measures time on the Clock it was given, and an AppSlot holds the app
 * handle; without one, a notice is dropped silently. A Sink joins the two: check announces how
 * many operations there are, then step reports on them as they run or are undone.
 */
#include "zelto_desktop_lib/core/progress.hpp"

#include "zelto_desktop_lib/core/event_payloads.hpp"
#include "zelto_desktop_lib/core/path_parts.hpp"

#include <zelto_base/path_text.hpp>

namespace zelto_desktop_lib::progress {

namespace {

class SteadyClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const Clock& monotonic() {
  static const SteadyClock clock;
  return clock;
}

// The first notice is due at once. A time before the last notice is not due, so the difference
// below cannot be negative.
bool Throttle::due(Instant now) const {
  if (!last_) return true;
  if (now < *last_) return false;
  return now - *last_ >= interval_;
}

bool Throttle::take() {
  const Instant now = clock_->now();
  if (!due(now)) return false;
  last_ = now;
  return true;
}

bool AppSlot::set(std::shared_ptr<const AppHandle> app) {
  std::lock_guard lock(mu_);
  // The first handle that is not null stays. Passing null returns false and leaves the slot open
  // for a later call.
  if (ready_.load()) return false;
  app_ = std::move(app);
  // Stored after app_ and in release order, so a reader that loads the flag with acquire order and
  // finds it set also sees the handle.
  ready_.store(app_ != nullptr, std::memory_order_release);
  return app_ != nullptr;
}

AppSlot& app_slot() {
  static AppSlot slot;
  return slot;
}

void emit(std::string_view stage, std::uint64_t done, std::uint64_t total, std::string_view name,
          const AppSlot& slot) {
  const AppHandle* app = slot.get();
  if (app == nullptr) return;
  app->emit(events::kWorkProgress,
            events::WorkProgress{std::string(stage), done, total, std::string(name)}.to_json());
}

std::string step_name(const std::filesystem::path& path) {
  const auto parts = path_parts::components(path.native());
  if (parts.empty()) return {};
  const std::string_view last = parts.back();
  if (last == "/" || last == "." || last == "..") return {};
  return zelto_base::path_text::lossy(last);
}

void Sink::check(std::uint64_t operations) {
  emit("check", 0, operations, "", *slot_);
  throttle_.mark();
}

void Sink::step(Step kind, std::uint64_t index, std::uint64_t count,
                const std::filesystem::path& path) {
  // The first and last step are sent without asking the throttle: of 5 steps these are 0 and 4.
  // Writing the test as index + 1 >= count also covers a count of 0, where count - 1 would wrap
  // round.
  const bool edge = index == 0 || index + 1 >= count;
  if (edge) {
    throttle_.mark();
  } else if (!throttle_.take()) {
    return;
  }
  emit(kind == Step::run ? "run" : "undo", index, count, step_name(path), *slot_);
}

}  // namespace zelto_desktop_lib::progress
