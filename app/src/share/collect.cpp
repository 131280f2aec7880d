/*
 * Collects a folder's details for sharing, as a command that works off the calling thread. The
 * command reads its arguments first and hands a closure to the blocking part, which calls
 * share_collect and adds the left-out names to the reply. share_turn links collections with one
 * another and with the cancel command: each takes a new number, and a run whose number is no
 * longer current stops.
 */
#include "zelto_desktop_lib/share/commands.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/job_progress.hpp"
#include "zelto_desktop_lib/core/platform_ioprio.hpp"
#include "zelto_desktop_lib/hold/holding.hpp"

#include <zelto_base/text.hpp>
#include <zelto_scan/walk.hpp>
#include <zelto_share/collect.hpp>

namespace zelto_desktop_lib::share {

namespace collect = zelto_share::collect;

std::expected<collect::FolderMeta, ApiError> share_collect(AppState& state, const AppHandle& app,
                                                           std::string_view root,
                                                           std::vector<std::string>* left_out) {
  // Taking a turn cancels the collection that runs now.
  const std::uint64_t turn = state.share_turn.fetch_add(1) + 1;
  const platform::IdleIoGuard idle;
  Progress progress(app, CancelWatch{&state.share_turn, turn});
  collect::Options options;
  options.hold_names = hold_names();
  // The fence is read from the system once, and the closure owns it, so each device test uses the
  // same picture.
  options.fenced = [fence = zelto_scan::Fence::from_system()](std::uint32_t major,
                                                              std::uint32_t minor) {
    return fence.blocks(major, minor);
  };
  const auto hook = [&progress](const collect::Progress& p) {
    return progress.emit_progress(Counters{p.files, p.bytes_hashed, p.total_bytes});
  };
  const std::string path(zelto_base::text::trim_white_space(root));
  auto meta = collect::collect(path, options, hook, left_out);
  if (!meta) {
    // Cancelling has its own code, so the caller can tell it from a real failure.
    if (meta.error().cancelled) return std::unexpected(ApiError{"share-cancelled", ""});
    return std::unexpected(ApiError{"share-collect-failed", meta.error().text});
  }
  return std::move(*meta);
}

void add_collect_command(CommandTable& table) {
  table.add(
      blocking_command("share_collect", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto root = args.req<std::string>("root");
        if (!root) return std::unexpected(root.error());
        auto state = args.state<AppState>();
        if (!state) return std::unexpected(state.error());
        const AppHandle* app = &args.app();
        // The closure outlives args, so it owns copies of the state pointer and root. app is a
        // bare pointer and must stay valid until the work ends.
        return BlockingWork([state = *state, app, root = *root]() -> Outcome {
          std::vector<std::string> left_out;
          auto meta = share_collect(*state, *app, root, &left_out);
          if (!meta) return fail(meta.error());
          Json out(*meta);
          // Only the screen hears which names were left out; a post never carries them.
          if (!left_out.empty()) out["left_out"] = left_out;
          return reply(std::move(out));
        });
      }));
}

}  // namespace zelto_desktop_lib::share
