/*
 * Moves chosen held items to the Trash and registers the commands that list and trash them. trash
 * looks up each requested path in a fresh list, then handles the items in turn: take their plans,
 * note the start, move, note the outcome. The commands fetch their state and arguments first and
 * return the slow part as BlockingWork.
 */
#include "zelto_desktop_lib/hold/trash.hpp"

#include "zelto_desktop_lib/hold/emptied.hpp"
#include "zelto_desktop_lib/hold/list.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_fsops/trash.hpp>

#include <algorithm>

namespace zelto_desktop_lib::hold {

void to_json(zelto_base::record::Json& j, const Trashed& t) {
  j = zelto_base::record::Json::object();
  j["done"] = t.done;
  j["bytes"] = t.bytes;
  j["stopped"] = t.stopped;
  j["failed"] = t.failed;
}

std::expected<Trashed, ApiError> trash(AppState& state, zelto_platform::trash::Trash& bin,
                                       const std::vector<std::string>& paths) {
  auto entries = hold_entries(state);
  if (!entries) return std::unexpected(entries.error());
  // These point into `entries`, which must not change until the last item is handled.
  std::vector<const Entry*> chosen;
  for (const auto& text : paths) {
    const auto found = std::find_if(entries->begin(), entries->end(), [&](const Entry& e) {
      return zelto_base::path_parts::same(e.path.native(), text);
    });
    // One unknown path refuses the whole request, and this happens before anything is moved. Only
    // paths from the list can therefore reach the Trash.
    if (found == entries->end()) return std::unexpected(ApiError{"hold-unknown", text});
    chosen.push_back(&*found);
  }
  std::vector<std::filesystem::path> quiet_paths;
  for (const auto* e : chosen) quiet_paths.push_back(e->path);
  // This guard and `quiet` live until the function returns, so they span all items and the refresh
  // at the end.
  const WorkGuard busy(state.busy);
  auto quiet = state.hush(quiet_paths);
  // The plans of an item are held while it goes, so that no undo (here or in another
  // process) takes it back from under the Trash.
  plans::HeldPlans held(state.running_plans);
  Trashed out;
  std::vector<std::string> sent;
  for (const auto* e : chosen) {
    // Stops at the first plan that cannot be taken. The item is then reported as failed and the
    // next one is tried; an item without plans passes straight through.
    const auto taken = std::find_if_not(e->plans.begin(), e->plans.end(),
                                        [&](const std::string& id) { return held.take(id); });
    if (taken != e->plans.end()) {
      out.failed.push_back(zelto_base::path_text::lossy(e->path.native()) + ": " +
                           plans::busy_text(*taken));
      continue;
    }
    // The start is noted before the move and the end after it, whether the move worked or not, so
    // every noted start is followed by an attempt to note its end. If either note fails, the
    // caller gets an error in place of the counts.
    if (auto pending = begin_emptying(state, e->path, e->plans); !pending) {
      return std::unexpected(ApiError::io("err-generic", pending.error()));
    }
    auto moved = zelto_fsops::trash::to_trash(e->path, bin);
    if (auto ended = end_emptying(state, e->path, e->plans, moved.has_value()); !ended) {
      return std::unexpected(ApiError::io("err-generic", ended.error()));
    }
    if (moved) {
      ++out.done;
      out.bytes += e->bytes;
      sent.push_back(e->path.native());
      continue;
    }
    // An interruption ends the loop without counting as a failure. Items already moved stay in the
    // result, and the remaining ones are not touched.
    if (moved.error().kind == zelto_fsops::ErrorKind::interrupted) {
      out.stopped = true;
      break;
    }
    out.failed.push_back(zelto_base::path_text::lossy(e->path.native()) + ": " +
                         moved.error().message);
  }
  // Also runs after an interruption, but only for paths that really moved.
  if (!sent.empty()) state.refresh_paths(sent, true);
  return out;
}

void add_hold_commands(CommandTable& table) {
  table.add(blocking_command("hold_list", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    return BlockingWork([state = *state]() -> Outcome {
      auto entries = hold_entries(*state);
      if (!entries) return fail(entries.error());
      zelto_base::record::Json j = zelto_base::record::Json::array();
      for (const auto& e : *entries) {
        auto row = write_json(e);
        // One row that cannot be written fails the whole reply, so a caller never gets a shortened
        // list without notice.
        if (!row) return fail(ApiError::generic(row.error()));
        j.push_back(std::move(*row));
      }
      return reply(j);
    });
  }));
  table.add(blocking_command("hold_trash", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto bin = args.state<zelto_platform::trash::Trash>();
    if (!bin) return std::unexpected(bin.error());
    auto paths = args.req<std::vector<std::string>>("paths");
    if (!paths) return std::unexpected(paths.error());
    // The work runs after this function has returned, so it owns its copy of the paths rather than
    // referring to a local.
    return BlockingWork([state = *state, bin = *bin, paths = std::move(*paths)]() -> Outcome {
      auto done = trash(*state, *bin, paths);
      if (!done) return fail(done.error());
      zelto_base::record::Json j = *done;
      return reply(j);
    });
  }));
}

}  // namespace zelto_desktop_lib::hold
