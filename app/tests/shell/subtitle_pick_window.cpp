// subtitle_pick in GTK's real file chooser under Xvfb: the dialog opens in the video's
// folder with one filter for the six extensions in any case; Escape answers null, a chosen
// file answers its path.
#include "../../src/shell/gtk_shell.hpp"

#include "zelto_desktop_lib/core/commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>

// X11 names (None, Bool ...) clash with gtest's: last.
#include <gdk/gdkx.h>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;

// Runs the main loop until `done` holds or 30 seconds pass.
bool spin_until(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    // The iteration does not block, because `done` may depend on another thread that does not wake
    // this loop. When nothing is pending, it sleeps 10 ms to spare the processor.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10000);
  }
  return true;
}

// Only mapped dialogs count, so one that is created but not yet on screen is not found. The
// returned pointer is borrowed from GTK, and freeing the list does not free the windows. Null
// means that no chooser is shown.
GtkFileChooser* shown_chooser() {
  GtkFileChooser* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    auto* widget = GTK_WIDGET(w->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(widget) && gtk_widget_get_mapped(widget)) {
      found = GTK_FILE_CHOOSER(widget);
    }
  }
  g_list_free(windows);
  return found;
}

std::string current_folder(GtkFileChooser* chooser) {
  char* folder = gtk_file_chooser_get_current_folder(chooser);
  std::string out = folder != nullptr ? folder : "";
  g_free(folder);
  return out;
}

bool filter_takes(GtkFileFilter* filter, const char* name) {
  GtkFileFilterInfo info{};
  // Tells the filter which fields of the info are filled in; only the display name is given here,
  // with no path or MIME type.
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return gtk_file_filter_filter(filter, &info) != FALSE;
}

// A real key press from the X server, into the focused dialog.
void press_escape(GtkWidget* dialog) {
  const auto xid = std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(dialog)));
  // --sync makes xdotool wait until the window has the focus, so that the key does not go to
  // another window. The main loop stands still while xdotool runs, and the dialog handles the key
  // once the caller spins the loop again.
  const char* argv[] = {"xdotool", "windowfocus", "--sync", xid.c_str(), "key", "Escape", nullptr};
  gint status = 1;
  GError* error = nullptr;
  const bool ran = g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH,
                                nullptr, nullptr, nullptr, nullptr, &status, &error);
  EXPECT_TRUE(ran && g_spawn_check_wait_status(status, nullptr)) << (error ? error->message : "");
  if (error != nullptr) g_error_free(error);
}

class SubtitlePickWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once with gtk_ready_ still false, which keeps TearDown from calling
    // GTK without a display.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    gtk_ready_ = true;
    char tmpl[] = "/tmp/zelto-pick-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ / "films");
    for (const char* name : {"Movie.mkv", "Movie.en.srt"}) {
      std::ofstream(root_ / "films" / name) << "1\n";
    }
    auto main = std::make_shared<shell::GlibMainThread>();
    // Registered under the shell::Dialogs interface, not the concrete class, so that a lookup by
    // the interface finds the real GTK dialogs.
    app_->registry.manage<shell::Dialogs>(std::make_shared<shell::GtkDialogs>(main, nullptr));
    dispatcher_ = std::make_unique<Dispatcher>(build_command_table(), app_, runtime_);
  }
  void TearDown() override {
    // A dialog left open by a failure would keep the runtime's task waiting for ever.
    if (GtkFileChooser* open = gtk_ready_ ? shown_chooser() : nullptr) {
      // Cancelling lets the waiting task finish, and the loop has to keep turning until its answer
      // has arrived.
      gtk_dialog_response(GTK_DIALOG(open), GTK_RESPONSE_CANCEL);
      spin_until([this] { return answered(); });
    }
    // With an error code remove_all does not throw, so a failed cleanup cannot hide the test's own
    // result.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Starts subtitle_pick; the answer's text lands in answer_.
  void pick(const std::string& video) {
    answered_ = false;
    auto reply = std::make_shared<ReplyChannel>([this](Answer a) {
      // The reply may come from a runtime thread while the test polls answered(). The text and the
      // flag are set under one lock, so a test that sees the flag also sees the matching text.
      std::lock_guard lock(mu_);
      answer_ = a.ok() ? a.text : a.rejection().dump();
      answered_ = true;
    });
    Json args;
    args["video"] = video;
    args["title"] = "Subtitles";
    dispatcher_->dispatch(
        CommandCall{"subtitle_pick", *zelto_base::json::parse(args.dump()), reply});
  }
  bool answered() {
    std::lock_guard lock(mu_);
    return answered_;
  }

  bool gtk_ready_ = false;
  fs::path root_;
  std::shared_ptr<AppHandle> app_ = std::make_shared<AppHandle>();
  std::shared_ptr<Runtime> runtime_ = std::make_shared<Runtime>(1, 2);
  std::unique_ptr<Dispatcher> dispatcher_;
  // Guards answered_ and answer_, which the reply callback writes and the test thread reads.
  std::mutex mu_;
  bool answered_ = false;
  std::string answer_;
};

TEST_F(SubtitlePickWindow, OpensInTheVideosFolderAndEscapeAnswersNull) {
  const std::string folder = (root_ / "films").string();
  pick(folder + "/Movie.mkv");
  GtkFileChooser* chooser = nullptr;
  ASSERT_TRUE(spin_until([&] { return (chooser = shown_chooser()) != nullptr; }));
  // The chooser loads its folder asynchronously and may be visible before the folder is set, so
  // the test polls instead of comparing once.
  EXPECT_TRUE(spin_until([&] { return current_folder(chooser) == folder; }))
      << current_folder(chooser);

  GSList* filters = gtk_file_chooser_list_filters(chooser);
  ASSERT_EQ(g_slist_length(filters), 1u);
  auto* filter = GTK_FILE_FILTER(filters->data);
  // Only the list belongs to the caller. The filter itself stays owned by the chooser and can
  // still be used below.
  g_slist_free(filters);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "Subtitles");
  for (const char* name : {"a.srt", "A.SRT", "b.Smi", "c.sami", "d.VTT", "e.ass", "f.sSa"}) {
    EXPECT_TRUE(filter_takes(filter, name)) << name;
  }
  // The last extension decides, so "a.srt.txt" is refused, and a bare "srt" without a dot does not
  // count as having one.
  for (const char* name : {"a.txt", "srt", "a.srt.txt", "a.sub"}) {
    EXPECT_FALSE(filter_takes(filter, name)) << name;
  }

  EXPECT_FALSE(answered());  // the task waits for the dialog
  press_escape(GTK_WIDGET(chooser));
  ASSERT_TRUE(spin_until([&] { return answered(); }));
  EXPECT_EQ(answer_, "null");
  // Checked by polling, because the window may disappear a little after the answer arrives.
  EXPECT_TRUE(spin_until([] { return shown_chooser() == nullptr; }));
}

TEST_F(SubtitlePickWindow, AChosenFileAnswersItsPath) {
  const std::string folder = (root_ / "films").string();
  pick(folder + "/Movie.mkv");
  GtkFileChooser* chooser = nullptr;
  ASSERT_TRUE(spin_until([&] { return (chooser = shown_chooser()) != nullptr; }));
  const std::string chosen = folder + "/Movie.en.srt";
  // The dialog answers only with a selection, which needs the folder loaded first.
  ASSERT_TRUE(spin_until([&] {
    gtk_file_chooser_select_filename(chooser, chosen.c_str());
    // The chooser returns a new string that must be freed, or null while nothing is selected. The
    // selection is requested again on each turn until it holds.
    char* selected = gtk_file_chooser_get_filename(chooser);
    const bool ok = selected != nullptr && chosen == selected;
    g_free(selected);
    return ok;
  }));
  // Sends the accept response directly, so the test does not depend on finding and clicking the
  // dialog's button.
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(spin_until([&] { return answered(); }));
  // The answer is JSON text, so the path comes back inside quotes.
  EXPECT_EQ(answer_, "\"" + chosen + "\"");
}

}  // namespace
