#include "gtk_shell.hpp"

namespace zelto_desktop_lib::shell {

namespace {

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
