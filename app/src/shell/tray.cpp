/*
 * Shows a tray indicator with a menu and reports the id of a chosen item through a callback. The
 * constructor builds the menu, attaches it and only then makes the indicator active. Each labelled
 * item carries its id as object data, which on_activate reads back, while items_ keeps the widgets
 * so that relabel can change their texts in place.
 */
#include "gtk_shell.hpp"

#include <libayatana-appindicator/app-indicator.h>

namespace zelto_desktop_lib::shell {

namespace {

void on_connection(AppIndicator* /*indicator*/, gboolean connected, gpointer shown) {
  *static_cast<gboolean*>(shown) = connected;
}

}  // namespace

Tray::Tray(const std::function<std::string(std::string_view)>& text,
           const std::optional<std::filesystem::path>& icon_dir,
           std::function<void(std::string_view)> chosen)
    : chosen_(std::move(chosen)) {
  AppIndicator* indicator =
      icon_dir ? app_indicator_new_with_path(
                     "zelto", "zelto", APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir->c_str())
               : app_indicator_new("zelto", "folder", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  indicator_ = G_OBJECT(indicator);
  g_signal_connect(indicator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(on_connection),
                   &shown_);
  // Hosts show the title as the icon's tooltip.
  app_indicator_set_title(indicator, text("tray-tip").c_str());

  menu_ = gtk_menu_new();
  // A new menu has a floating reference; sinking it gives this object a reference of its own,
  // which the destructor releases.
  g_object_ref_sink(menu_);
  for (std::string_view id : {"tray-open", "", "tray-quit"}) {
    // The empty id stands for the separator, which stays out of items_ and so is not relabelled.
    if (id.empty()) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* item = gtk_menu_item_new_with_label(text(id).c_str());
    g_object_set_data_full(G_OBJECT(item), "zelto-id", g_strdup(std::string(id).c_str()), g_free);
    g_signal_connect(item, "activate", G_CALLBACK(&Tray::on_activate), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    // "tray-open" is pushed first, which is why items_.front() below is the item that opens the
    // window.
    items_.push_back({item, std::string(id)});
  }
  gtk_widget_show_all(menu_);
  app_indicator_set_menu(indicator, GTK_MENU(menu_));
  // The host's secondary activation (a middle click) brings the window forward.
  app_indicator_set_secondary_activate_target(indicator, items_.front().widget);
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  // The signal tells only of changes, so the current state is read once here.
  g_object_get(indicator, "connected", &shown_, nullptr);
}

Tray::~Tray() {
  if (indicator_ != nullptr) g_object_unref(indicator_);
  if (menu_ != nullptr) g_object_unref(menu_);
}

void Tray::relabel(const std::function<std::string(std::string_view)>& text) {
  for (const auto& item : items_) {
    gtk_menu_item_set_label(GTK_MENU_ITEM(item.widget), text(item.message_id).c_str());
  }
}

void Tray::on_activate(GtkMenuItem* item, gpointer self) {
  auto* tray = static_cast<Tray*>(self);
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "zelto-id"));
  if (id == nullptr) return;
  tray->chosen_(id);
}

}  // namespace zelto_desktop_lib::shell
