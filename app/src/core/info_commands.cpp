/*
 * Answers two inline commands: app_info, which gathers facts about the program and the machine,
 * and tr_count, which returns a translated text for a count. The facts come from the environment,
 * the user database, GLib and the application state, with fallbacks where a source has nothing.
 * Calling app_info also changes something: it relabels the tray menu in the requested language.
 */
#include "zelto_desktop_lib/core/info_commands.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/play/play_video.hpp"
#include "zelto_desktop_lib/shell/shell.hpp"

#include <zelto_i18n/app_info.hpp>
#include <zelto_i18n/i18n.hpp>

#include <glib.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zelto_desktop_lib {

namespace {

// HOME wins if it is set and not empty; otherwise the user database is asked. Trailing slashes are
// removed, so /home/u/ becomes /home/u, but a lone / stays.
std::optional<std::string> home_folder() {
  const char* home = std::getenv("HOME");
  std::string base;
  if (home != nullptr && *home != '\0') {
    base = home;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    base = pw->pw_dir;
  } else {
    return std::nullopt;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

bool is_folder(const std::string& path) {
  std::error_code ec;
  // With the error code form, a path that cannot be read counts as no folder instead of throwing.
  return std::filesystem::is_directory(path, ec);
}

std::string device_name() {
  char name[256] = {};
  // One byte is held back, so the zeroed buffer still ends in a NUL if a long name is cut.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

}  // namespace

std::optional<std::string> downloads_folder() {
  const auto home = home_folder();
  if (!home) return std::nullopt;
  std::string folder;
  if (const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
      xdg != nullptr && *xdg != '\0') {
    // The string belongs to GLib and must not be freed; it is copied here.
    folder = xdg;
  } else {
    // A home of / is handled apart, as joining would give //Downloads.
    folder = *home == "/" ? "/Downloads" : *home + "/Downloads";
  }
  // The home screen offers this folder for the first map; one that does not exist would
  // make that first map fail.
  return is_folder(folder) ? folder : *home;
}

void add_info_commands(CommandTable& table) {
  table.add(inline_command("app_info", [](Args& a) -> Outcome {
    auto state = a.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto lang = a.opt<std::string>("lang");
    if (!lang) return std::unexpected(lang.error());
    zelto_i18n::AppFacts facts;
    facts.version = ZELTO_VERSION;
    facts.device_name = device_name();
    facts.downloads = downloads_folder();
    facts.data_dir = (*state)->data_dir().string();
    facts.mpv = player_available();
    // A view into lang, so it must not be kept beyond this call.
    const std::optional<std::string_view> code =
        *lang ? std::optional<std::string_view>(**lang) : std::nullopt;
    // The tray menu follows the interface's language; the tooltip keeps its start-up text.
    if (auto tray = a.app().registry.get<shell::TrayMenu>()) {
      const zelto_i18n::I18n tr(zelto_i18n::Locale::of_request(code));
      tray->relabel([&tr](std::string_view id) { return tr.t(id); });
    }
    return reply(zelto_i18n::app_info(code, facts));
  }));
  // The arguments are read in turn and the first bad one ends the call with its own failure. Only
  // lang may be missing.
  table.add(inline_command("tr_count", [](Args& a) -> Outcome {
    auto lang = a.opt<std::string>("lang");
    if (!lang) return std::unexpected(lang.error());
    auto id = a.req<std::string>("id");
    if (!id) return std::unexpected(id.error());
    auto count = a.req<std::uint32_t>("count");
    if (!count) return std::unexpected(count.error());
    const std::optional<std::string_view> code =
        *lang ? std::optional<std::string_view>(**lang) : std::nullopt;
    return reply(Json(zelto_i18n::tr_count(code, *id, *count)));
  }));
}

}  // namespace zelto_desktop_lib
