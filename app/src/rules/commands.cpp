#include "zelto_desktop_lib/rules/commands.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/rules/rules.hpp"

#include <mutex>

namespace zelto_desktop_lib::rules {

namespace {

Json reply_json(const Rules& r) {
  zelto_base::record::Json j;
  to_json(j, r);
  return j;
}

}  // namespace

void add_rules_commands(CommandTable& table) {
  table.add(task_command("rules_get", [](Args& a) -> Outcome {
    auto state = a.state<AppState>();
    if (!state) return std::unexpected(state.error());
    return reply(reply_json((*state)->rules()));
  }));

  table.add(task_command("rules_save", [](Args& a) -> Outcome {
    auto state = a.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto given = a.req<Rules>("rules");
    if (!given) return std::unexpected(given.error());
    auto normal = normalize(std::move(*given));
    if (!normal) return fail(ApiError{normal.error().code(), normal.error().debug()});
    {
      // Two saves at once must not leave the file of one and the held set of the other.
      std::lock_guard order((*state)->rules_save_lock);
      if (auto saved = save((*state)->data_dir(), *normal); !saved) {
        return fail(ApiError::io("err-generic", saved.error()));
      }
      // Only after the store is in place, so a restart loads what this reply shows.
      (*state)->install_rules(*normal);
    }
    (*state)->drop_cached_views();
    return reply(reply_json(*normal));
  }));
}

}  // namespace zelto_desktop_lib::rules
