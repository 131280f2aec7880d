/*
 * Registers the commands that reach the desktop shell: window theme and size, the folder dialog,
 * and opening a web page. A page is chosen by a short name that site_url maps to an address, so
 * the caller cannot pass an address of its own. The language and chapter only shape links to the
 * documentation. Window commands fail with an error when no window is registered.
 */
#include "zelto_desktop_lib/core/shell_commands.hpp"

#include "zelto_desktop_lib/browse/opener.hpp"
#include "zelto_desktop_lib/shell/shell.hpp"

#include <zelto_i18n/locale.hpp>

namespace zelto_desktop_lib::shell {

namespace {

// Accepts 1 to 40 characters from a-z, 0-9 and the hyphen, so the text can be put after # without
// escaping: "step-2" passes, "Step 2" does not.
bool valid_chapter(std::string_view chapter) {
  if (chapter.empty() || chapter.size() > 40) return false;
  for (char c : chapter) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

template <class T>
std::shared_ptr<T> shell_object(Args& args) {
  // May give a null pointer, so callers test it before use.
  return args.app().registry.get<T>();
}

}  // namespace

std::string docs_url(std::string_view path, const std::optional<std::string>& lang) {
  std::string url = std::string(kDocsSite) + "/" + std::string(path) + "/";
  // Korean pages sit at the plain address and other languages get their code as one more path
  // part. A missing or unknown language therefore leads to the Korean page, not to an error.
  const auto locale = lang ? zelto_i18n::Locale::parse(*lang) : std::nullopt;
  if (locale && *locale != zelto_i18n::Locale::Korean) url += std::string(locale->code()) + "/";
  return url;
}

std::expected<std::string, std::string> site_url(std::string_view page,
                                                 const std::optional<std::string>& lang,
                                                 const std::optional<std::string>& chapter) {
  if (page == "docs") {
    std::string url = docs_url("docs", lang);
    // A chapter that does not pass is dropped and the page still opens at its top.
    if (chapter && valid_chapter(*chapter)) url += "#" + *chapter;
    return url;
  }
  if (page == "ai-guide") return docs_url("docs", lang) + "#ai";
  if (page == "guide-signal") return docs_url("guide/signal", lang);
  if (page == "guide-telegram") return docs_url("guide/telegram", lang);
  if (page == "notion") return std::string("https://www.notion.so/");
  if (page == "miro") return std::string("https://miro.com/app/dashboard/");
  if (page == "notebooklm") return std::string("https://notebooklm.google.com/");
  // The error is the unknown page name itself, which open_site passes on as the message.
  return std::unexpected(std::string(page));
}

void add_shell_commands(CommandTable& table) {
  table.add(inline_command("window_theme", [](Args& args) -> Outcome {
    auto theme = args.opt<std::string>("theme");
    if (!theme) return std::unexpected(theme.error());
    auto window = shell_object<Window>(args);
    if (!window) return fail(ApiError::generic("no window sent this command"));
    // Stays empty unless the text is exactly "dark" or "light". A missing or different theme is no
    // error: the window is then given no explicit choice.
    std::optional<Theme> chosen;
    if (*theme == "dark") chosen = Theme::dark;
    if (*theme == "light") chosen = Theme::light;
    if (auto r = window->set_theme(chosen); !r) return fail(ApiError::generic(r.error()));
    return reply(nullptr);
  }));

  table.add(inline_command("window_maximize", [](Args& args) -> Outcome {
    auto on = args.req<bool>("on");
    if (!on) return std::unexpected(on.error());
    auto window = shell_object<Window>(args);
    if (!window) return fail(ApiError::generic("no window sent this command"));
    auto was = window->set_maximized(*on);
    if (!was) return fail(ApiError::generic(was.error()));
    return reply(*was);
  }));

  table.add(task_command("pick_folder", [](Args& args) -> Outcome {
    auto dialogs = args.state<Dialogs>();
    if (!dialogs) return std::unexpected(dialogs.error());
    auto chosen = (*dialogs)->pick_folder();
    // Ending the dialog without a folder is a normal outcome and is answered with null.
    if (!chosen) return reply(nullptr);
    return reply(*chosen);
  }));

  table.add(task_command("open_site", [](Args& args) -> Outcome {
    auto page = args.req<std::string>("page");
    if (!page) return std::unexpected(page.error());
    auto lang = args.opt<std::string>("lang");
    if (!lang) return std::unexpected(lang.error());
    auto chapter = args.opt<std::string>("chapter");
    if (!chapter) return std::unexpected(chapter.error());
    // The address is settled before the opener is looked up, so an unknown page is reported even
    // when there is no opener.
    auto url = site_url(*page, *lang, *chapter);
    if (!url) return fail(ApiError::generic(url.error()));
    auto opener = args.state<browse::Opener>();
    if (!opener) return std::unexpected(opener.error());
    if (auto r = (*opener)->open_uri(*url); !r) return fail(ApiError::generic(r.error()));
    return reply(nullptr);
  }));
}

}  // namespace zelto_desktop_lib::shell
