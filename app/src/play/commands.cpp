#include "zelto_desktop_lib/play/commands.hpp"

#include "zelto_desktop_lib/play/play_video.hpp"

#include <zelto_play/probe.hpp>

namespace zelto_desktop_lib::play {

namespace {

Outcome play_video_command(Args& args) {
  auto path = args.req<std::string>("path");
  if (!path) return std::unexpected(path.error());
  auto subtitle = args.opt<std::string>("subtitle");
  if (!subtitle) return std::unexpected(subtitle.error());
  auto lang = args.opt<std::string>("lang");
  if (!lang) return std::unexpected(lang.error());
  auto started = play_video(args.app().events, *path, *subtitle, *lang);
  if (!started) return fail(started.error());
  return reply(nullptr);
}

std::expected<BlockingWork, Failure> video_probe(Args& args) {
  auto path = args.req<std::string>("path");
  if (!path) return std::unexpected(path.error());
  return [path = std::move(*path)]() -> Outcome { return reply(Json(probe_record(path))); };
}

}  // namespace

zelto_base::record::Json probe_record(std::string_view path) {
  return zelto_base::record::opt_json(zelto_play::probe::probe(path));
}

void add_play_commands(CommandTable& table) {
  table.add(task_command("play_video", play_video_command));
  table.add(blocking_command("video_probe", video_probe));
}

}  // namespace zelto_desktop_lib::play
