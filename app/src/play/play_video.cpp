#include "zelto_desktop_lib/play/play_video.hpp"

#include <zelto_i18n/locale.hpp>
#include <zelto_play/helper.hpp>
#include <zelto_play/play.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <thread>

namespace zelto_desktop_lib {

namespace {

std::expected<std::filesystem::path, std::error_code> running_executable() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::unexpected(ec);
  return exe;
}

bool regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool player_available() {
  const auto exe = running_executable();
  if (!exe || !exe->has_parent_path()) return false;
  return zelto_play::find_library(exe->parent_path()).has_value();
}

std::expected<void, ApiError> play_video(const std::shared_ptr<EventSink>& events,
                                         const std::string& path,
                                         const std::optional<std::string>& subtitle,
                                         const std::optional<std::string>& lang) {
  if (!player_available()) return std::unexpected(ApiError{"play-no-library", ""});
  if (!regular_file(path)) return std::unexpected(ApiError{"play-bad-request", path});
  // A subtitle that is not there only leaves the video without one.
  const std::optional<std::string> kept =
      subtitle && regular_file(*subtitle) ? subtitle : std::nullopt;
  const auto args = zelto_play::helper::helper_args(path, kept, play::codepage_for(lang));
  if (!args) return std::unexpected(ApiError{"play-bad-request", path});
  const auto exe = running_executable();
  if (!exe) return std::unexpected(ApiError::io("err-generic", exe.error()));
  return play::start(exe->string(), *args, events, path);
}

}  // namespace zelto_desktop_lib

namespace zelto_desktop_lib::play {

std::optional<std::string> codepage_for(const std::optional<std::string>& lang) {
  const auto locale = lang ? zelto_i18n::Locale::parse(*lang) : std::nullopt;
  if (!locale || *locale == zelto_i18n::Locale::Korean) return "cp949";
  return std::nullopt;
}

void detached_thread(std::function<void()> body) {
  std::thread(std::move(body)).detach();
}

void wait_thread(zelto_platform::Child child, const std::shared_ptr<EventSink>& events,
                 const std::string& path) {
  const auto code = child.wait();
  // A clean end and an end by a signal (the user killed the player) say nothing.
  if (!code || *code == 0) return;
  nlohmann::ordered_json payload;
  payload["path"] = path;
  payload["code"] = *code;
  events->emit("play-ended", payload);
}

std::expected<void, ApiError> start(const std::string& program,
                                    const std::vector<std::string>& args,
                                    const std::shared_ptr<EventSink>& events,
                                    const std::string& path, const ThreadStart& start_thread) {
  auto child = zelto_platform::Child::spawn(program, args);
  if (!child) return std::unexpected(ApiError::io("err-generic", child.error()));
  // Held here until the thread has taken it, so that a thread that never starts leaves
  // no player behind: the child is killed and reaped when `held` goes.
  auto held = std::make_shared<std::optional<zelto_platform::Child>>(std::move(*child));
  try {
    start_thread([held, events, path] {
      zelto_platform::Child mine = std::move(**held);
      held->reset();
      wait_thread(std::move(mine), events, path);
    });
  } catch (const std::system_error& e) {
    held->reset();
    return std::unexpected(ApiError::generic(e.what()));
  }
  return {};
}

}  // namespace zelto_desktop_lib::play
