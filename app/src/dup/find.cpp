/*
 * Runs the search for duplicate files and offers it as a command, with another to cancel it. The
 * command checks its arguments at once and packs them into blocking work, which calls dup_find
 * later. Each search takes a generation number, and its progress object watches the shared counter
 * against it, which is how a cancel reaches a search already running. Errors of the search library
 * are turned into codes for the user interface.
 */
#include "zelto_desktop_lib/dup/find.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/core/job_progress.hpp"
#include "zelto_desktop_lib/core/platform_ioprio.hpp"
#include "zelto_desktop_lib/hold/holding.hpp"

#include <zelto_base/path_text.hpp>

#include <cstdio>

namespace zelto_desktop_lib {

// A cancel gets its own code and no detail, so the interface can tell it from a failure. The plan
// builder uses this mapping too.
ApiError dup_error(const zelto_dup::Error& error) {
  if (error.is_cancel()) return ApiError{"scan-cancelled", ""};
  return ApiError{"scan-failed", error.text};
}

namespace {

ApiError find_error(const zelto_dup::Error& error, const std::string& root) {
  // "Operation not supported" would tell the user nothing about /proc or /dev.
  if (error.kind == zelto_dup::ErrorKind::virtual_root) {
    // The path may hold bytes that are not valid UTF-8, so it is made printable before it goes
    // into the reply.
    return ApiError{"dup-virtual-folder", zelto_base::path_text::lossy(root)};
  }
  return dup_error(error);
}

}  // namespace

std::expected<zelto_dup::Found, ApiError> dup_find(AppState& state, const AppHandle& app,
                                                   const DupFindRequest& request) {
  const std::uint64_t generation = state.start_dup_search();
  // A relative root would be read against the process's working folder.
  if (!request.root.starts_with('/')) {
    return std::unexpected(ApiError{
        "scan-failed", "not an absolute path: " + zelto_base::path_text::lossy(request.root)});
  }
  zelto_dup::SearchRequest search;
  search.root = request.root;
  // Tells the search where items already set aside are kept.
  search.holding = holding_dirs();
  search.threshold = zelto_dup::threshold_bytes(request.min_mb);

  // Lives until the function returns, so the whole search runs at idle disk priority.
  const platform::IdleIoGuard idle;
  dup::SearchProgress progress(app, CancelWatch{&state.dup_turn, generation});
  auto found = zelto_dup::find(search, progress, zelto_scan::Fence::from_system());
  if (!found) return std::unexpected(find_error(found.error(), request.root));
  // Names that are not UTF-8 do not fail the search; they are only noted on stderr.
  for (const auto& path : found->not_text) {
    std::fprintf(stderr, "zelto: duplicate search left out %s: its name is not UTF-8\n",
                 zelto_base::path_text::lossy(path).c_str());
  }
  return std::move(*found);
}

void add_dup_commands(CommandTable& table) {
  table.add(blocking_command("dup_find", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto root = args.path("root");
    if (!root) return std::unexpected(root.error());
    auto min_mb = args.opt<std::uint32_t>("minMb");
    if (!min_mb) return std::unexpected(min_mb.error());
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    // A plain pointer is kept for the work, so the app handle must outlive it. The state and the
    // request are captured by value because args may be gone when the work runs.
    const AppHandle* app = &args.app();
    DupFindRequest request{std::move(*root), *min_mb};
    return BlockingWork([state = *state, app, request]() -> Outcome {
      auto found = dup_find(*state, *app, request);
      if (!found) return fail(found.error());
      return reply(zelto_dup::to_json(*found));
    });
  }));
  // Every search running now stops at its next check; later ones are not affected.
  table.add(inline_command("dup_cancel", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    (*state)->cancel_dup();
    return reply(nullptr);
  }));
}

}  // namespace zelto_desktop_lib
