/*
 * Asks the update service for the latest version and remembers the answer in the data folder.
 * check_latest does one request and stores its outcome; Loop repeats it from its own thread, using
 * check_due to keep finished checks apart, and emits "update-available" when a notice comes back.
 * The destructor of Loop stops and joins that thread.
 */
#include "zelto_desktop_lib/update/check.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/update/service.hpp"
#include "zelto_desktop_lib/update/version.hpp"

#include <zelto_base/json.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_platform/http.hpp>

#include <chrono>

namespace zelto_desktop_lib::update {

namespace {

namespace http = zelto_platform::http;
namespace json = zelto_base::json;

constexpr std::chrono::seconds kCheckTimeout{20};
constexpr std::uint64_t kFirstWait = 30;
constexpr std::uint64_t kHour = 3600;

std::string text_member(const json::Node& reply, std::string_view name) {
  if (!reply.is_object()) return {};
  const json::Node* n = reply.find(name);
  return n != nullptr && n->kind == json::Kind::string ? n->text : std::string();
}

}  // namespace

// Failures return before anything is saved, so the old time and notice stay and the loop tries
// again an hour later.
CheckResult check_latest(const std::filesystem::path& data_dir, std::uint64_t now) {
  auto svc = service();
  if (!svc) return {};
  http::Request request;
  request.url =
      svc->base + "/latest?os=" + std::string(kOs) + "&version=" + std::string(current_version());
  request.headers = {{"accept", "application/json"}};
  request.timeout = kCheckTimeout;
  request.max_body = http::kDefaultMaxBody;
  auto reply = http::exchange(request);
  if (!reply || reply->status != 200) return {};
  if (!zelto_base::path_text::is_utf8(reply->body)) return {};
  auto doc = json::parse(reply->body);
  if (!doc) return {};

  const std::string version = text_member(*doc, "version");
  const std::string url = text_member(*doc, "url");
  LastCheck stored = load_last_check(data_dir);
  stored.update_at = now;
  // A finished check that finds nothing newer also clears the earlier notice.
  stored.latest.reset();
  if (on_site(*svc, url) && newer(version, current_version())) {
    stored.latest = Latest{version, url, first_chars(text_member(*doc, "notes"), kNotesChars)};
  }
  save_last_check(data_dir, stored);
  return {true, stored.latest};
}

// The comparison comes before each subtraction because the values are unsigned. A stored time in
// the future means the clock went back: up to kDay ahead it is tolerated, beyond that a check is
// due, so a wrong clock cannot block checks for long.
bool check_due(std::optional<std::uint64_t> update_at, std::uint64_t now) {
  if (!update_at) return true;
  if (*update_at <= now) return now - *update_at >= kDay;
  return *update_at - now > kDay;
}

Loop::~Loop() {
  {
    // The lock must be released before the join, since the thread needs mu_ to wake from wait.
    const std::lock_guard lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// Does nothing when the thread exists or stopping has begun. The thread keeps a reference to slot,
// so slot must outlive it.
void Loop::start(const progress::AppSlot& slot) {
  const std::lock_guard lock(mu_);
  if (thread_.joinable() || stop_) return;
  thread_ = std::thread([this, &slot] { run(slot); });
}

// Returns true when the time has passed and false once stop_ is set, which ends run.
bool Loop::wait(std::uint64_t seconds) {
  std::unique_lock lock(mu_);
  return !cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stop_; });
}

void Loop::run(const progress::AppSlot& slot) {
  if (!wait(kFirstWait)) return;
  do {
    const AppHandle* app = slot.get();
    if (auto state = app != nullptr ? app->registry.get<AppState>() : nullptr) {
      const std::uint64_t now = state->now_seconds();
      if (check_due(load_last_check(state->data_dir()).update_at, now)) {
        const CheckResult result = check_latest(state->data_dir(), now);
        if (result.notice) app->emit("update-available", result.notice->to_json());
      }
    }
  } while (wait(kHour));
}

}  // namespace zelto_desktop_lib::update
