/*
 * Offers commands that list the subtitles of a video, store or forget the one picked for it, and
 * let the user choose a file. The first two check their arguments at once and return a closure
 * that owns its values, so the disk work can run later without Args. Choosing a file only returns
 * its path; storing it takes a separate subtitle_map call.
 */
#include "zelto_desktop_lib/subtitle/commands.hpp"

#include "zelto_desktop_lib/browse/kind_word.hpp"
#include "zelto_desktop_lib/browse/listing.hpp"
#include "zelto_desktop_lib/browse/regular_file.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/store_lock.hpp"
#include "zelto_desktop_lib/shell/shell.hpp"
#include "zelto_desktop_lib/subtitle/find.hpp"
#include "zelto_desktop_lib/subtitle/store.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_fsops/path_json.hpp>

#include <chrono>

namespace zelto_desktop_lib::subtitle {

namespace {

// A clock set before 1970 gives 0; casting a negative count such as -5 would wrap to a huge time.
std::uint64_t now_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

bool subtitle_file(const std::string& path) {
  // For a bare name rfind gives npos, and npos + 1 is 0, so the whole text is the name.
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  return browse::is_regular_file(path) && browse::kind_of(name) == "subtitle";
}

std::expected<BlockingWork, Failure> video_subtitles(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  auto lang = args.opt<std::string>("lang");
  if (!lang) return std::unexpected(lang.error());
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  // The remembered pick is looked up when the work runs, so a pick stored in the meantime is seen.
  return [path = std::move(*path), lang = lang->value_or(""), state = *state]() -> Outcome {
    return reply(Json(subtitle::find(path, lang, mapped(state->data_dir(), path))));
  };
}

std::expected<BlockingWork, Failure> subtitle_map(Args& args) {
  auto video = args.path("video");
  if (!video) return std::unexpected(video.error());
  auto subtitle = args.opt_path("subtitle");
  if (!subtitle) return std::unexpected(subtitle.error());
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  return [video = std::move(*video), subtitle = std::move(*subtitle), state = *state]() -> Outcome {
    // A given subtitle must be a regular file of the subtitle kind, and is refused before any lock
    // is taken. No subtitle means that the pick is to be forgotten.
    if (subtitle && !subtitle_file(*subtitle)) return fail(ApiError{"play-bad-request", *subtitle});
    // Nothing to forget: nothing is written, not even the lock file.
    if (!subtitle && !load(state->data_dir()).contains(video_key(video))) return reply(nullptr);
    // Two picks at once would otherwise each save the store without the other's.
    auto held = StoreLock::take(state->subtitle_map_lock, state->data_dir() / kStoreName);
    if (!held) return fail(ApiError::io("err-generic", held.error()));
    // The store is read afresh inside this call, and held lives until the closure returns, so
    // reading, changing and writing all happen under the lock.
    if (auto r = remember(state->data_dir(), video, subtitle, now_seconds()); !r) {
      return fail(ApiError::io("err-generic", r.error()));
    }
    return reply(nullptr);
  };
}

Outcome subtitle_pick(Args& args) {
  auto video = args.path("video");
  if (!video) return std::unexpected(video.error());
  auto title = args.req<std::string>("title");
  if (!title) return std::unexpected(title.error());
  auto dialogs = args.state<shell::Dialogs>();
  if (!dialogs) return std::unexpected(dialogs.error());
  std::optional<std::string> folder = browse::parent_text(*video);
  if (folder && folder->empty()) folder.reset();  // a bare file name
  const shell::FileFilter filter{*title, {"srt", "smi", "sami", "vtt", "ass", "ssa"}};
  auto chosen = (*dialogs)->pick_file(filter, folder);
  // Closing the dialog without a choice is not an error and answers null.
  if (!chosen) return reply(nullptr);
  // Its text would name another file.
  auto text = zelto_base::path_text::exact(*chosen);
  // A path that has no exact text form is reported as invalid UTF-8.
  if (!text) return fail(ApiError::generic(std::string(zelto_fsops::kInvalidUtf8Path)));
  return reply(*text);
}

}  // namespace

void add_subtitle_commands(CommandTable& table) {
  table.add(blocking_command("video_subtitles", video_subtitles));
  table.add(blocking_command("subtitle_map", subtitle_map));
  table.add(task_command("subtitle_pick", subtitle_pick));
}

}  // namespace zelto_desktop_lib::subtitle
