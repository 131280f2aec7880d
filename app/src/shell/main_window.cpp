/*
 * Builds a GTK window around a WebKitGTK view and connects both to the callbacks held in setup_.
 * The constructor prepares storage, proxy, scheme handlers and scripts before it creates the view,
 * because the view takes them in at creation; no page is requested until load(). From then on GTK
 * and WebKit drive the code: static handlers get the object back through their self pointer and
 * decide on navigation, dialogs, closing, drops and a lost web process. Those pointers are raw, so
 * the object must stay at one address while the signals and scheme handlers are registered.
 */
#include "gtk_shell.hpp"

#include <cstdio>

namespace zelto_desktop_lib::shell {

namespace {

// Gives the text before the first colon, so "mailto:x" yields "mailto". Without a colon the result
// is empty and matches none of the schemes compared below. The result points into uri, which must
// outlive it.
std::string_view scheme_of(std::string_view uri) {
  const auto colon = uri.find(':');
  return colon == std::string_view::npos ? std::string_view() : uri.substr(0, colon);
}

}  // namespace

MainWindow::MainWindow(WindowSetup setup) : setup_(std::move(setup)) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, std::string(setup_.config.title).c_str());
  gtk_window_set_default_size(window_, setup_.config.width, setup_.config.height);
  // GTK reads only the fields named by the mask, here the minimum size; the other zeroed fields
  // have no effect.
  GdkGeometry hints{};
  hints.min_width = setup_.config.min_width;
  hints.min_height = setup_.config.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_role(window_, std::string(setup_.config.label).c_str());
  if (!setup_.icon_png.empty()) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader != nullptr) {
      // Closing the loader marks the end of the data, so an image cut short is noticed here. If
      // either step fails the window simply keeps its default icon.
      if (gdk_pixbuf_loader_write(loader, setup_.icon_png.data(), setup_.icon_png.size(),
                                  nullptr) &&
          gdk_pixbuf_loader_close(loader, nullptr)) {
        // The pixbuf belongs to the loader, so the window must take its own reference before the
        // loader is released.
        if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader))
          gtk_window_set_icon(window_, icon);
      }
      g_object_unref(loader);
    }
  }

  // An empty web_data_dir selects a store that writes nothing to disk, so page storage and cache
  // end with the process. Otherwise both go into subfolders of that directory.
  WebKitWebsiteDataManager* data =
      setup_.web_data_dir.empty()
          ? webkit_website_data_manager_new_ephemeral()
          : webkit_website_data_manager_new(
                "base-data-directory", (setup_.web_data_dir / "data").c_str(),
                "base-cache-directory", (setup_.web_data_dir / "cache").c_str(), nullptr);
  if (!setup_.media_proxy.empty()) {
    // The page loads no http address but the media server's (its content security policy
    // allows no other), so every http request may go to that server.
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(nullptr, nullptr);
    webkit_network_proxy_settings_add_proxy_for_scheme(proxy, "http", setup_.media_proxy.c_str());
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                           proxy);
    // The data manager keeps its own copy of the proxy settings, so they can be freed at once.
    webkit_network_proxy_settings_free(proxy);
  }
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  for (std::string_view scheme : {kPageScheme, kAssetScheme}) {
    const std::string s(scheme);
    // A secure scheme is not blocked as mixed content, and a CORS-enabled one may be the target of
    // cross-origin requests. Pages and assets have different schemes, so both need this before the
    // first load.
    webkit_security_manager_register_uri_scheme_as_secure(security, s.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, s.c_str());
  }
  webkit_web_context_register_uri_scheme(context_, std::string(kPageScheme).c_str(),
                                         &MainWindow::serve_page_request, this, nullptr);
  webkit_web_context_register_uri_scheme(context_, std::string(kAssetScheme).c_str(),
                                         &MainWindow::serve_asset_request, this, nullptr);

  content_ = webkit_user_content_manager_new();
  // Kept in a named string because the loop below uses its c_str() pointer; a temporary would be
  // gone by then.
  const std::string frames = frame_script();
  // The bridge script goes into the top frame only, so embedded frames never receive it, while the
  // frame script goes into every frame. Both run at document start, before the page's own scripts.
  for (const auto& [source, where] :
       {std::pair{setup_.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME},
        std::pair{frames.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES}}) {
    WebKitUserScript* script = webkit_user_script_new(
        source, where, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
  }
  // The name given here and the detail after "::" in the signal below must be the same, or
  // messages from the page never reach on_message.
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, "zelto",
                                                                         nullptr);
  g_signal_connect(content_, "script-message-with-reply-received::zelto",
                   G_CALLBACK(&MainWindow::on_message), this);

  // The context and the content manager can be set only while the view is being constructed, so
  // both must be complete by now. The new view has a floating reference, which the window takes
  // over in gtk_container_add.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                       "user-content-manager", content_, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  // The music player plays through Web Audio with an analysis worklet and draws with WebGL2;
  // set them on explicitly rather than trust each WebKitGTK build's defaults.
  webkit_settings_set_enable_webaudio(settings, TRUE);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_media(settings, TRUE);
  if (renders_in_software()) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(&MainWindow::on_script_dialog), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&MainWindow::on_delete), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(&MainWindow::on_drop), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&MainWindow::on_page_ended), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

// Gives back the held replies and the two references the constructor owns. The view is not
// released here, since it belongs to the window that contains it.
MainWindow::~MainWindow() {
  for (auto* reply : dropped_) webkit_script_message_reply_unref(reply);
  if (content_ != nullptr) g_object_unref(content_);
  if (context_ != nullptr) g_object_unref(context_);
}

void MainWindow::load() {
  load_page();
  gtk_widget_show_all(GTK_WIDGET(window_));
}

// Kept apart from load() so that on_page_ended can fetch the page again without showing a window
// that the user has hidden.
void MainWindow::load_page() {
  const std::string uri = std::string(kPageOrigin) + "/" + std::string(setup_.config.url);
  webkit_web_view_load_uri(view_, uri.c_str());
}

// A crashed or killed page would leave the window blank and deaf: it is loaded again, once
// for each end, and the end is said on stderr.
void MainWindow::on_page_ended(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason reason,
                               gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                        ? "exceeded its memory limit"
                        : "was ended";
  std::fprintf(stderr, "zelto: the page's web process %s; loading the page again\n", why);
  // The page learns that it comes back after an end, and returns to the map it showed.
  if (!w->reloaded_) {
    WebKitUserScript* mark = webkit_user_script_new(
        "window.__zeltoReloaded = true;", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(w->content_, mark);
    webkit_user_script_unref(mark);
    w->reloaded_ = true;
  }
  w->load_page();
}

// No theme means the override is removed and GTK goes back to the preference from the desktop. The
// setting belongs to the screen's GtkSettings and not to this window, so other GTK windows of the
// process follow it too.
std::expected<void, std::string> MainWindow::set_theme(std::optional<Theme> theme) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window_));
  if (settings == nullptr) return std::unexpected(std::string("the window has no settings"));
  if (!theme) {
    gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
  } else {
    g_object_set(settings, "gtk-application-prefer-dark-theme", *theme == Theme::dark, nullptr);
  }
  return {};
}

// Returns the state from before the call. The window manager carries out the change later, so
// reading the state right after the request could still give the old value.
std::expected<bool, std::string> MainWindow::set_maximized(bool on) {
  const bool was = gtk_window_is_maximized(window_) != FALSE;
  if (on) {
    gtk_window_maximize(window_);
  } else {
    gtk_window_unmaximize(window_);
  }
  return was;
}

// Covers the three ways a window can be out of sight: minimised, hidden by hide(), or behind other
// windows.
void MainWindow::bring_forward() {
  gtk_window_deiconify(window_);
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

void MainWindow::hide() {
  gtk_widget_hide(GTK_WIDGET(window_));
}

// Returning TRUE tells WebKit that the decision has been made here, and FALSE leaves it to
// WebKit's default. Only navigations and new windows are judged; response decisions take the
// default.
gboolean MainWindow::on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string uri = webkit_uri_request_get_uri(request);
  const std::string_view scheme = scheme_of(uri);

  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    // The app's own page and the two blank documents load in place. Any other target is cancelled,
    // and only a user gesture may pass it on to open_link, so a script cannot open outside
    // programs by redirecting itself.
    if (is_own_page(uri) || uri == "about:blank" || uri == "about:srcdoc") return FALSE;
    webkit_policy_decision_ignore(decision);
    if (webkit_navigation_action_is_user_gesture(action) &&
        (scheme == "http" || scheme == "https" || scheme == "mailto")) {
      if (w->setup_.open_link) w->setup_.open_link(uri);
    }
    return TRUE;
  }

  // A link that asks for a new window goes to the system's handler, never to a new view.
  webkit_policy_decision_ignore(decision);
  const guint button = webkit_navigation_action_get_mouse_button(action);
  const guint mods = webkit_navigation_action_get_modifiers(action);
  // Alt, Super and Meta stop the link from opening, while Ctrl and Shift are not in the mask and
  // make no difference. A plain or Ctrl click with button 1 passes, and a middle click, button 2,
  // does not.
  const bool held_other = (mods & (GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK)) != 0;
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      button == 1 && !held_other &&
      (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel")) {
    // "tel" is accepted on this path only; the same link followed as an ordinary navigation is
    // cancelled without being opened.
    if (w->setup_.open_link) w->setup_.open_link(uri);
  }
  return TRUE;
}

// Shows alert and confirm as GTK dialogs and leaves the other kinds, such as prompt, to WebKit.
// gtk_dialog_run spins a nested main loop until the user answers, so posted work and other events
// can run in the meantime.
gboolean MainWindow::on_script_dialog(WebKitWebView* /*view*/, WebKitScriptDialog* dialog,
                                      gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  const auto kind = webkit_script_dialog_get_dialog_type(dialog);
  if (kind != WEBKIT_SCRIPT_DIALOG_ALERT && kind != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  // The message comes from the page, so it is passed as an argument to "%s"; used as the format
  // itself, a "%" in it would be interpreted.
  GtkWidget* box = gtk_message_dialog_new(
      w->window_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      kind == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
      kind == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s",
      webkit_script_dialog_get_message(dialog));
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  const gint response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  if (kind == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    // Closing the dialog with Escape or the window button gives a response other than OK and so
    // counts as a refusal.
    webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  }
  return TRUE;
}

// TRUE keeps the window open, which is the case when on_close_request is set and returns true.
// With FALSE GTK goes on to destroy the window.
gboolean MainWindow::on_delete(GtkWidget* widget, GdkEvent* /*event*/, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  (void)widget;
  return w->setup_.on_close_request && w->setup_.on_close_request() ? TRUE : FALSE;
}

// Files and folders the user drops on the window become loadable by the page.
void MainWindow::on_drop(GtkWidget* /*widget*/, GdkDragContext* /*context*/, gint /*x*/, gint /*y*/,
                         GtkSelectionData* data, guint /*info*/, guint /*time*/, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  if (!w->setup_.grant_dropped) return;
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris == nullptr) return;
  for (gchar** u = uris; *u != nullptr; ++u) {
    // This yields null for a URI that is not a local file, for example a link dragged from a
    // browser; such an entry is skipped and the rest are still handled.
    gchar* name = g_filename_from_uri(*u, nullptr, nullptr);
    if (name == nullptr) continue;
    const std::filesystem::path path(name);
    g_free(name);
    std::error_code ec;
    // The error_code overloads do not throw, which matters because an exception must not pass
    // through GTK's C frames. A path that cannot be examined counts as missing and is not granted.
    if (std::filesystem::exists(path, ec)) {
      w->setup_.grant_dropped(path, std::filesystem::is_directory(path, ec));
    }
  }
  g_strfreev(uris);
}

}  // namespace zelto_desktop_lib::shell
