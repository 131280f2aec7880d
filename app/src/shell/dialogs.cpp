/*
 * Shows the native folder and file choosers for callers on other threads. The pick methods hand a
 * job to the main thread through on_main and block; show returns at once, and on_response later
 * delivers the path, or nothing on cancel, which wakes the caller.
 */
#include "gtk_shell.hpp"

namespace zelto_desktop_lib::shell {

namespace {

// Allocated by show and freed by on_response, because it must outlive show while the dialog is
// open.
struct Chooser {
  GtkFileChooserNative* chooser;
  std::function<void(std::optional<std::string>)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pick = static_cast<Chooser*>(data);
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // None for a location that is not a local file.
    if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = name;
      g_free(name);
    }
  }
  // done has to be called on every path, cancel included, or the thread waiting in on_main would
  // never wake.
  pick->done(std::move(chosen));
  // A native dialog belongs to its creator, not to the toolkit, so the reference from its creation
  // is dropped here.
  g_object_unref(pick->chooser);
  delete pick;
}

void show(GtkFileChooserNative* chooser, std::function<void(std::optional<std::string>)> done) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  auto* pick = new Chooser{chooser, std::move(done)};
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), pick);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// "*.srt" matching in any letter case: GTK 3's patterns are case-sensitive.
std::string any_case_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const char lower = g_ascii_tolower(c);
    const char upper = g_ascii_toupper(c);
    if (lower == upper) {
      pattern += c;
    } else {
      pattern += '[';
      pattern += lower;
      pattern += upper;
      pattern += ']';
    }
  }
  return pattern;
}

}  // namespace

// Called on the main thread this would wait forever, since the answer arrives through the very
// loop it blocks.
std::optional<std::string> GtkDialogs::pick_folder() {
  using Result = std::optional<std::string>;
  // Copied to a local so that the job does not capture this.
  GtkWindow* parent = parent_;
  return on_main<Result>(*main_, [parent](std::function<void(Result)> done) {
    show(gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                     nullptr, nullptr),
         std::move(done));
  });
}

std::optional<std::string> GtkDialogs::pick_file(const FileFilter& filter,
                                                 const std::optional<std::string>& folder) {
  using Result = std::optional<std::string>;
  GtkWindow* parent = parent_;
  return on_main<Result>(*main_, [parent, filter, folder](std::function<void(Result)> done) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        nullptr, parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileFilter* types = gtk_file_filter_new();
    gtk_file_filter_set_name(types, filter.label.c_str());
    for (const auto& ext : filter.extensions) {
      // Patterns in one filter are alternatives: a file shows if it matches one of them.
      gtk_file_filter_add_pattern(types, any_case_pattern(ext).c_str());
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), types);  // takes the filter
    if (folder) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder->c_str());
    show(chooser, std::move(done));
  });
}

}  // namespace zelto_desktop_lib::shell
