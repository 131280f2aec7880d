/*
 * Sends the shell commands through a real Dispatcher and compares their answers as text. Fixture
 * registers a fake window, dialogs and opener in the AppHandle, then builds the dispatcher from
 * the command table; call sends one command and waits for its reply. Tests steer the fakes through
 * their public fields and afterwards look at what the fakes recorded. The address building in
 * site_url is also tested directly.
 */
#include "zelto_desktop_lib/core/shell_commands.hpp"
#include "zelto_desktop_lib/browse/opener.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/shell/shell.hpp"

#include <gtest/gtest.h>

#include <future>
#include <vector>

using namespace zelto_desktop_lib;
using namespace zelto_desktop_lib::shell;

namespace {

// Logs the theme and maximise calls in order, so a test can see what reached the window. Setting
// broken makes both fail before anything is logged.
struct FakeWindow : Window {
  std::vector<std::string> calls;
  bool broken = false;
  std::expected<void, std::string> set_theme(std::optional<Theme> t) override {
    if (broken) return std::unexpected(std::string("window gone"));
    // An empty optional stands for following the system's theme.
    calls.push_back(!t ? "system" : *t == Theme::dark ? "dark" : "light");
    return {};
  }
  std::expected<bool, std::string> set_maximized(bool on) override {
    if (broken) return std::unexpected(std::string("window gone"));
    calls.push_back(on ? "maximize" : "restore");
    // The old state is saved before it is overwritten, because the answer reports how the window
    // was before the call.
    const bool was = maximized;
    maximized = on;
    return was;
  }
  bool maximized = false;
  void bring_forward() override {}
  void hide() override {}
};

// Both pickers give back the same choice; left empty, it stands for a dialog that ended without
// one.
struct FakeDialogs : Dialogs {
  std::optional<std::string> choice;
  std::optional<std::string> pick_folder() override { return choice; }
  std::optional<std::string> pick_file(const FileFilter&,
                                       const std::optional<std::string>&) override {
    return choice;
  }
};

struct FakeOpener : browse::Opener {
  std::vector<std::string> opened;
  std::string refuse;
  std::expected<void, std::string> open_uri(const std::string& uri) override {
    // A non-empty refuse becomes the error text, and the address is then not recorded as opened.
    if (!refuse.empty()) return std::unexpected(refuse);
    opened.push_back(uri);
    return {};
  }
  std::expected<void, std::string> reveal(const std::string&) override { return {}; }
  std::expected<void, std::string> launch_app(const std::string&) override { return {}; }
};

struct Fixture {
  std::shared_ptr<AppHandle> app = std::make_shared<AppHandle>();
  // The fixture keeps its own pointers to the fakes, so a test can change them after they have
  // been registered.
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
  std::unique_ptr<Dispatcher> dispatcher;

  explicit Fixture(bool with_shell = true) {
    // Without the shell the registry stays empty, which is how a test reaches the commands' answer
    // for a missing window.
    if (with_shell) {
      // The fakes are registered under their interface types, since the commands know nothing of
      // the fake classes.
      app->registry.manage<Window>(window);
      app->registry.manage<Dialogs>(dialogs);
      app->registry.manage<browse::Opener>(opener);
    }
    CommandTable table;
    add_shell_commands(table);
    dispatcher =
        std::make_unique<Dispatcher>(std::move(table), app, std::make_shared<Runtime>(1, 1));
  }

  Answer call(const std::string& name, const std::string& args) {
    // The promise is held by a shared_ptr because a promise cannot be copied; this way the closure
    // can be, and the promise lives as long as the reply channel needs it.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    auto reply =
        std::make_shared<ReplyChannel>([promise](Answer a) { promise->set_value(std::move(a)); });
    // The args must be valid JSON, as the parse result is dereferenced without a check.
    dispatcher->dispatch(CommandCall{name, *zelto_base::json::parse(args), reply});
    return future.get();
  }
};

std::string shown(const Answer& a) {
  // A rejection is printed as JSON, so one that is a bare string shows up with its quotes.
  return a.ok() ? a.text : zelto_base::record::compact(a.rejection());
}

}  // namespace

TEST(ShellCommands, WindowTheme) {
  Fixture f;
  // Theme names must match exactly: "Dark", an empty string, null and a missing key all fall back
  // to the system's theme. A value of the wrong type, like the 5 below, is rejected instead.
  for (const char* args : {R"({"theme":"dark"})", R"({"theme":"light"})", R"({"theme":"Dark"})",
                           R"({"theme":""})", R"({"theme":null})", "{}"}) {
    EXPECT_EQ(shown(f.call("window_theme", args)), "null") << args;
  }
  EXPECT_EQ(f.window->calls,
            (std::vector<std::string>{"dark", "light", "system", "system", "system", "system"}));
  // rfind with position 0 yields 0 only if the text starts with this prefix; the rest of the
  // message is left open.
  EXPECT_EQ(shown(f.call("window_theme", R"({"theme":5})")).rfind("\"invalid args `theme`", 0), 0u);
  f.window->broken = true;
  EXPECT_EQ(shown(f.call("window_theme", "{}")),
            R"({"code":"err-generic","detail":"window gone"})");
}

TEST(ShellCommands, WindowMaximize) {
  Fixture f;
  // Each answer says whether the window was maximised before the call.
  EXPECT_EQ(shown(f.call("window_maximize", R"({"on":true})")), "false");
  EXPECT_EQ(shown(f.call("window_maximize", R"({"on":true})")), "true");
  EXPECT_EQ(shown(f.call("window_maximize", R"({"on":false})")), "true");
  EXPECT_EQ(shown(f.call("window_maximize", R"({"on":false})")), "false");
  EXPECT_EQ(f.window->calls,
            (std::vector<std::string>{"maximize", "maximize", "restore", "restore"}));
  // Unlike theme, on has no default, so leaving it out is an error.
  EXPECT_EQ(shown(f.call("window_maximize", "{}")),
            "\"invalid args `on` for command `window_maximize`: command window_maximize missing "
            "required key on\"");
}

TEST(ShellCommands, WithoutAWindowTheyFail) {
  Fixture f(false);
  EXPECT_EQ(shown(f.call("window_theme", "{}")),
            R"({"code":"err-generic","detail":"no window sent this command"})");
  EXPECT_EQ(shown(f.call("window_maximize", R"({"on":true})")),
            R"({"code":"err-generic","detail":"no window sent this command"})");
}

TEST(ShellCommands, PickFolder) {
  Fixture f;
  EXPECT_EQ(shown(f.call("pick_folder", "{}")), "null");
  f.dialogs->choice = "/home/u/Music";
  EXPECT_EQ(shown(f.call("pick_folder", "{}")), "\"/home/u/Music\"");
}

TEST(ShellCommands, SiteAddresses) {
  const std::string docs(kDocsSite);
  struct Case {
    const char* page;
    std::optional<std::string> lang, chapter;
    std::string want;
  };
  // The language is cut to its base and lower-cased: "en-US" gives en, "de_DE.UTF-8" gives de,
  // "FR" gives fr. Both "ko" and the unknown "xx" add no language part. A chapter that does not
  // qualify is dropped without an error: 40 letters pass, 41 do not, nor does "Scan_Basics".
  const Case cases[] = {
      {"docs", "en-US", "scan-basics", docs + "/docs/en/#scan-basics"},
      {"docs", "ko", "Scan_Basics", docs + "/docs/"},
      {"docs", "ko", std::string(41, 'a'), docs + "/docs/"},
      {"docs", "ko", std::string(40, 'a'), docs + "/docs/#" + std::string(40, 'a')},
      {"docs", "de_DE.UTF-8", std::nullopt, docs + "/docs/de/"},
      {"docs", "xx", std::nullopt, docs + "/docs/"},
      {"docs", std::nullopt, "", docs + "/docs/"},
      {"ai-guide", "ja", std::nullopt, docs + "/docs/ja/#ai"},
      {"guide-signal", std::nullopt, std::nullopt, docs + "/guide/signal/"},
      {"guide-telegram", "FR", std::nullopt, docs + "/guide/telegram/fr/"},
      {"notion", "en", std::nullopt, "https://www.notion.so/"},
      {"miro", std::nullopt, std::nullopt, "https://miro.com/app/dashboard/"},
      {"notebooklm", "de", std::nullopt, "https://notebooklm.google.com/"},
  };
  for (const auto& c : cases) {
    auto url = site_url(c.page, c.lang, c.chapter);
    ASSERT_TRUE(url) << c.page;
    EXPECT_EQ(*url, c.want) << c.page;
  }
  // The error is the page name itself, and names are case-sensitive.
  EXPECT_EQ(site_url("help", std::nullopt, std::nullopt), std::unexpected(std::string("help")));
  EXPECT_EQ(site_url("Docs", std::nullopt, std::nullopt), std::unexpected(std::string("Docs")));
}

TEST(ShellCommands, OpenSite) {
  Fixture f;
  EXPECT_EQ(shown(f.call("open_site", R"({"page":"docs","lang":"en-US","chapter":"scan-basics"})")),
            "null");
  EXPECT_EQ(f.opener->opened,
            (std::vector<std::string>{std::string(kDocsSite) + "/docs/en/#scan-basics"}));
  EXPECT_EQ(shown(f.call("open_site", R"({"page":"help"})")),
            R"({"code":"err-generic","detail":"help"})");
  // Still one entry: the unknown page failed before the opener was asked.
  EXPECT_EQ(f.opener->opened.size(), 1u);
  f.opener->refuse = "no browser";
  EXPECT_EQ(shown(f.call("open_site", R"({"page":"miro"})")),
            R"({"code":"err-generic","detail":"no browser"})");
}
