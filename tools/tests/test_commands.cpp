/*
 * Registers small handlers of the task, blocking and inline kinds, which between them reply, fail,
 * throw, sleep and emit an event. Handlers report bad arguments by returning the error from Args,
 * while the panic commands throw.
 */
#include "test_commands.hpp"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace zelto_invoke::testing {

using namespace zelto_desktop_lib;

void add_test_commands(CommandTable& table) {
  table.add(task_command("echo_types", [](Args& a) -> Outcome {
    auto name = a.req<std::string>("name");
    if (!name) return std::unexpected(name.error());
    auto count = a.req<std::uint32_t>("count");
    if (!count) return std::unexpected(count.error());
    auto flag = a.opt<bool>("flag");
    if (!flag) return std::unexpected(flag.error());
    auto ratio = a.opt<float>("ratio");
    if (!ratio) return std::unexpected(ratio.error());
    Json j;
    j["name"] = *name;
    j["count"] = *count;
    j["flag"] = zelto_base::record::opt_json(*flag);
    // Two layers are unwrapped here: the first star gives the optional, the second its float. A
    // missing ratio becomes null.
    j["ratio"] = *ratio ? zelto_base::record::f32(**ratio) : Json(nullptr);
    return reply(j);
  }));
  table.add(task_command("api_fail", [](Args&) -> Outcome {
    return fail({"ai-not-connected", ""});
  }));
  table.add(task_command("panic_task", [](Args&) -> Outcome { throw std::runtime_error("boom"); }));
  table.add(blocking_command("panic_blocking", [](Args&) -> std::expected<BlockingWork, Failure> {
    // The throw sits in the returned work, so building it succeeds and the exception appears only
    // when the work runs.
    return BlockingWork([]() -> Outcome { throw std::runtime_error("boom"); });
  }));
  table.add(blocking_command("sleep_blocking", [](Args& a) -> std::expected<BlockingWork, Failure> {
    auto ms = a.req<std::uint32_t>("ms");
    if (!ms) return std::unexpected(ms.error());
    // ms is copied into the closure because the local is gone once the handler returns.
    return BlockingWork([ms = *ms]() -> Outcome {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return reply(Json(ms));
    });
  }));
  // The lambda shares ownership, so the counter outlives this function. Each registration starts
  // at 0, and pre-increment makes the first reply 1.
  auto counter = std::make_shared<std::atomic<int>>(0);
  table.add(inline_command("count_inline",
                           [counter](Args&) -> Outcome { return reply(Json(++*counter)); }));
  table.add(task_command("ping_event", [](Args& a) -> Outcome {
    Json payload;
    payload["n"] = 1;
    a.app().emit("test-event", payload);
    return reply(nullptr);
  }));
}

}  // namespace zelto_invoke::testing
