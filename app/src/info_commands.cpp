/*
 * Registers two inline commands: one answers with facts about the program, the other with a
 * counted phrase in the requested language. app_info gathers the version, folders and player
 * state, and also relabels the tray menu when there is one. Both turn an argument error into the
 * command's own failure before doing any work.
 */
#include "zelto_desktop_lib/info_commands.hpp"

#include "zelto_desktop_lib/app_state.hpp"
#include "zelto_desktop_lib/play/play_video.hpp"
#include "zelto_desktop_lib/shell/shell.hpp"

#include <zelto_i18n/app_info.hpp>
#include <zelto_i18n/i18n.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace zelto_desktop_lib {

// HOME wins when it is set and not empty; otherwise the user's entry in the password database is
// used. The folder is not checked for existence. "/home/me/" gives "/home/me/Downloads", and "/"
// gives "/Downloads" without a doubled slash.
std::optional<std::string> downloads_folder() {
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
  return base == "/" ? "/Downloads" : base + "/Downloads";
}

void add_info_commands(CommandTable& table) {
  table.add(inline_command("app_info", [](Args& a) -> Outcome {
    auto state = a.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto lang = a.opt<std::string>("lang");
    // Two levels: this test catches an argument that could not be read, while a language that was
    // simply not given passes as an empty optional.
    if (!lang) return std::unexpected(lang.error());
    zelto_i18n::AppFacts facts;
    facts.version = ZELTO_VERSION;
    facts.downloads = downloads_folder();
    facts.data_dir = (*state)->data_dir().string();
    facts.mpv = player_available();
    // A view into the text owned by `lang`, so `lang` must outlive it.
    const std::optional<std::string_view> code =
        *lang ? std::optional<std::string_view>(**lang) : std::nullopt;
    // The tray menu follows the interface's language; the tooltip keeps its start-up text.
    if (auto tray = a.app().registry.get<shell::TrayMenu>()) {
      const zelto_i18n::I18n tr(zelto_i18n::Locale::of_request(code));
      tray->relabel([&tr](std::string_view id) { return tr.t(id); });
    }
    return reply(zelto_i18n::app_info(code, facts));
  }));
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
