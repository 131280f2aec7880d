/*
 * Carries work from other threads to the GTK main loop and uses it for opening URIs and picking
 * folders. post() puts a heap-allocated closure on the loop, where it runs once. The other methods
 * go through on_main, and each closure reports its result by calling done.
 */
#include "gtk_shell.hpp"

#include <gio/gio.h>

namespace zelto_desktop_lib::shell {

namespace {

struct Posted {
  std::function<void()> work;
};

gboolean run_posted(gpointer data) {
  static_cast<Posted*>(data)->work();
  return G_SOURCE_REMOVE;
}

// GLib calls this whenever the source is removed, so the closure is freed even if it never ran.
void drop_posted(gpointer data) {
  delete static_cast<Posted*>(data);
}

}  // namespace

void GlibMainThread::post(std::function<void()> work) {
  // Always queued, also from the main thread, so that work never runs inside its caller.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new Posted{std::move(work)}, drop_posted);
}

void GlibMainThread::quit() {
  // Being queued, the quit comes after work that was posted earlier with the same priority.
  post([] { gtk_main_quit(); });
}

std::expected<void, std::string> GioOpener::open_uri(const std::string& uri) {
  using Result = std::expected<void, std::string>;
  return on_main<Result>(*main_, [uri](std::function<void(Result)> done) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
      done({});
      return;
    }
    std::string text = error != nullptr ? error->message : "cannot open " + uri;
    g_clear_error(&error);
    done(std::unexpected(std::move(text)));
  });
}

namespace {

// Lives from the showing of the dialog until its response, and holds the only reference to the
// chooser that this code owns.
struct FolderPick {
  GtkFileChooserNative* chooser;
  std::function<void(std::optional<std::string>)> done;
};

void on_folder_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pick = static_cast<FolderPick*>(data);
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = name;
      g_free(name);
    }
  }
  // Every response must reach done, because the caller's result depends on it; anything but accept
  // passes an empty optional. Only afterwards may the chooser and pick be released.
  pick->done(std::move(chosen));
  g_object_unref(pick->chooser);
  delete pick;
}

}  // namespace

std::optional<std::string> GtkDialogs::pick_folder() {
  using Result = std::optional<std::string>;
  GtkWindow* parent = parent_;
  return on_main<Result>(*main_, [parent](std::function<void(Result)> done) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        nullptr, parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    auto* pick = new FolderPick{chooser, std::move(done)};
    g_signal_connect(chooser, "response", G_CALLBACK(on_folder_response), pick);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
}

}  // namespace zelto_desktop_lib::shell
