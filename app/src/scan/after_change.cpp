/*
 * Answers a scan view from the cache alone, without starting a walk, and tells a folder that is
 * gone from one that is merely not cached.
 */
#include "zelto_desktop_lib/scan/after_change.hpp"

#include "zelto_desktop_lib/core/dispatch.hpp"

#include <zelto_base/path_text.hpp>

#include <sys/stat.h>

namespace zelto_desktop_lib {

std::expected<view::ScanView, ApiError> scan_after_change(AppState& state,
                                                          const std::filesystem::path& root) {
  // Both counters are read before the cache lookup and compared after it. If another scan request
  // or walk moved either in between, the view may be outdated and the answer is "scan-cancelled".
  const std::uint64_t generation = state.scan_gen.load();
  const std::uint64_t turn = state.scan_turn.load();
  auto v = state.cached_scan(root);
  if (!v) {
    struct stat st {};
    // lstat doesn't follow a link, so a root that is a dangling link still counts as present.
    if (::lstat(root.c_str(), &st) != 0) {
      return std::unexpected(ApiError{"scan-gone", zelto_base::path_text::lossy(root.native())});
    }
    return std::unexpected(ApiError{"scan-not-cached", ""});
  }
  if (state.scan_gen.load() != generation || state.scan_turn.load() != turn) {
    return std::unexpected(ApiError{"scan-cancelled", ""});
  }
  return std::move(*v);
}

void add_scan_after_change_command(CommandTable& table) {
  table.add(
      blocking_command("scan_after_change", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto root = args.path("root");
        if (!root) return std::unexpected(root.error());
        auto state = args.state<AppState>();
        if (!state) return std::unexpected(state.error());
        // The lambda owns its copy of the root, since it runs after args has been read.
        return BlockingWork([state = *state, root = std::move(*root)]() -> Outcome {
          auto v = scan_after_change(*state, root);
          if (!v) return fail(v.error());
          Json j;
          view::to_json(j, *v);
          return reply(j);
        });
      }));
}

}  // namespace zelto_desktop_lib
