#include "gtk_shell.hpp"
#include "zelto_desktop_lib/shell/bridge.hpp"

#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>

#include <string_view>

namespace zelto_desktop_lib::shell {

namespace {

constexpr std::size_t kHeldDropped = 64;

GInputStream* stream_of(std::vector<std::uint8_t> body, gint64& length) {
  length = static_cast<gint64>(body.size());
  auto* owned = new std::vector<std::uint8_t>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  return stream;
}

void finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length, int status,
            std::string_view mime, SoupMessageHeaders* headers) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  if (!mime.empty())
    webkit_uri_scheme_response_set_content_type(response, std::string(mime).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void finish_empty(WebKitURISchemeRequest* request, int status, SoupMessageHeaders* headers) {
  gint64 length = 0;
  GInputStream* stream = stream_of({}, length);
  finish(request, stream, length, status, "", headers);
}

std::string unescaped_path(WebKitURISchemeRequest* request) {
  const char* raw = webkit_uri_scheme_request_get_path(request);
  if (raw == nullptr) return "/";
  char* text = g_uri_unescape_string(raw, nullptr);
  std::string path = text != nullptr ? text : raw;
  g_free(text);
  return path;
}

std::string_view scheme_of(std::string_view uri) {
  const auto colon = uri.find(':');
  return colon == std::string_view::npos ? std::string_view() : uri.substr(0, colon);
}

bool is_own_page(std::string_view uri) {
  const std::string prefix = std::string(kPageOrigin) + "/";
  return uri.starts_with(prefix) || uri == kPageOrigin;
}

}  // namespace

MainWindow::MainWindow(WindowSetup setup) : setup_(std::move(setup)) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, std::string(setup_.config.title).c_str());
  gtk_window_set_default_size(window_, setup_.config.width, setup_.config.height);
  GdkGeometry hints{};
  hints.min_width = setup_.config.min_width;
  hints.min_height = setup_.config.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_role(window_, std::string(setup_.config.label).c_str());
  if (!setup_.icon_png.empty()) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader != nullptr) {
      if (gdk_pixbuf_loader_write(loader, setup_.icon_png.data(), setup_.icon_png.size(),
                                  nullptr) &&
          gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader))
          gtk_window_set_icon(window_, icon);
      }
      g_object_unref(loader);
    }
  }

  WebKitWebsiteDataManager* data =
      setup_.web_data_dir.empty()
          ? webkit_website_data_manager_new_ephemeral()
          : webkit_website_data_manager_new(
                "base-data-directory", (setup_.web_data_dir / "data").c_str(),
                "base-cache-directory", (setup_.web_data_dir / "cache").c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  for (std::string_view scheme : {kPageScheme, kAssetScheme}) {
    const std::string s(scheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, s.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, s.c_str());
  }
  webkit_web_context_register_uri_scheme(context_, std::string(kPageScheme).c_str(),
                                         &MainWindow::serve_page_request, this, nullptr);
  webkit_web_context_register_uri_scheme(context_, std::string(kAssetScheme).c_str(),
                                         &MainWindow::serve_asset_request, this, nullptr);

  content_ = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(setup_.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, "zelto",
                                                                         nullptr);
  g_signal_connect(content_, "script-message-with-reply-received::zelto",
                   G_CALLBACK(&MainWindow::on_message), this);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                       "user-content-manager", content_, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(&MainWindow::on_script_dialog), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&MainWindow::on_delete), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(&MainWindow::on_drop), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

MainWindow::~MainWindow() {
  for (auto* reply : dropped_) webkit_script_message_reply_unref(reply);
  if (content_ != nullptr) g_object_unref(content_);
  if (context_ != nullptr) g_object_unref(context_);
}

void MainWindow::load() {
  const std::string uri = std::string(kPageOrigin) + "/" + std::string(setup_.config.url);
  webkit_web_view_load_uri(view_, uri.c_str());
  gtk_widget_show_all(GTK_WIDGET(window_));
}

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

std::expected<void, std::string> MainWindow::set_maximized(bool on) {
  if (on) {
    gtk_window_maximize(window_);
  } else {
    gtk_window_unmaximize(window_);
  }
  return {};
}

void MainWindow::bring_forward() {
  gtk_window_deiconify(window_);
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

void MainWindow::hide() {
  gtk_widget_hide(GTK_WIDGET(window_));
}

void MainWindow::serve_page_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  auto page = serve_page(*w->setup_.assets, unescaped_path(request));
  if (!page) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, page.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!page->csp.empty())
    soup_message_headers_append(headers, "Content-Security-Policy", page->csp.c_str());
  soup_message_headers_append(headers, "Content-Type", page->mime.c_str());
  gint64 length = 0;
  GInputStream* stream = stream_of(std::move(page->body), length);
  finish(request, stream, length, 200, page->mime, headers);
}

void MainWindow::serve_asset_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                              std::string(kPageOrigin).c_str());
  soup_message_headers_append(headers, "Access-Control-Expose-Headers",
                              "Content-Range, Accept-Ranges, Content-Length");
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method != nullptr && std::string_view(method) == "OPTIONS") {
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "GET, HEAD");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "Range");
    finish_empty(request, 204, headers);
    return;
  }
  const char* range = nullptr;
  if (SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request)) {
    range = soup_message_headers_get_one(in, "Range");
  }
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  AssetResponse r = serve_asset(*w->setup_.scope, raw_path != nullptr ? raw_path : "",
                                range != nullptr ? range : "");
  soup_message_headers_append(headers, "Accept-Ranges", "bytes");
  if (!r.content_range.empty())
    soup_message_headers_append(headers, "Content-Range", r.content_range.c_str());
  if (r.status != 200 && r.status != 206) {
    finish_empty(request, r.status, headers);
    return;
  }
  soup_message_headers_append(headers, "Content-Type", r.mime.c_str());
  if (r.status == 206) {
    auto bytes = read_range(r);
    if (!bytes) {
      finish_empty(request, 500, headers);
      return;
    }
    gint64 length = 0;
    GInputStream* stream = stream_of(std::move(*bytes), length);
    soup_message_headers_append(headers, "Content-Length", std::to_string(length).c_str());
    finish(request, stream, length, 206, r.mime, headers);
    return;
  }
  soup_message_headers_append(headers, "Content-Length", std::to_string(r.file_size).c_str());
  GInputStream* stream = g_unix_input_stream_new(r.fd.release(), TRUE);
  finish(request, stream, static_cast<gint64>(r.file_size), 200, r.mime, headers);
}

namespace {

// The page's promise, settled on the main thread with the reply text.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

}  // namespace

gboolean MainWindow::on_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                                WebKitScriptMessageReply* reply, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  if (!jsc_value_is_string(value)) return TRUE;
  char* text = jsc_value_to_string(value);
  auto envelope = parse_envelope(text != nullptr ? text : "");
  g_free(text);
  if (!envelope) return TRUE;

  // The main frame must still show the app's own page.
  const char* shown = webkit_web_view_get_uri(w->view_);
  Verdict verdict = judge(*envelope, w->setup_.invocation_key, kPageOrigin);
  if (verdict == Verdict::dispatch && (shown == nullptr || !is_own_page(shown)))
    verdict = Verdict::refuse;
  if (verdict == Verdict::dispatch && envelope->cmd.starts_with("plugin:"))
    verdict = Verdict::refuse;
  if (verdict == Verdict::drop) {
    w->dropped_.push_back(webkit_script_message_reply_ref(reply));
    if (w->dropped_.size() > kHeldDropped) {
      webkit_script_message_reply_unref(w->dropped_.front());
      w->dropped_.pop_front();
    }
    return TRUE;
  }

  auto pending = std::make_shared<PendingReply>(
      PendingReply{webkit_script_message_reply_ref(reply),
                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))});
  std::shared_ptr<MainThread> main = w->setup_.main;
  auto channel = std::make_shared<ReplyChannel>([pending, main](Answer answer) {
    main->post([pending, text = reply_text(answer)] {
      JSCValue* result = jsc_value_new_string(pending->context, text.c_str());
      webkit_script_message_reply_return_value(pending->reply, result);
      g_object_unref(result);
      webkit_script_message_reply_unref(pending->reply);
      g_object_unref(pending->context);
    });
  });
  if (verdict == Verdict::refuse) {
    channel->answer(Answer::refused(not_allowed_text(envelope->cmd)));
    return TRUE;
  }
  w->setup_.dispatcher->dispatch(CommandCall{envelope->cmd, std::move(envelope->args), channel});
  return TRUE;
}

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
    if (is_own_page(uri) || uri == "about:blank" || uri == "about:srcdoc") return FALSE;
    webkit_policy_decision_ignore(decision);
    if (webkit_navigation_action_is_user_gesture(action) &&
        (scheme == "http" || scheme == "https" || scheme == "mailto")) {
      (void)w->setup_.opener->open_uri(uri);
    }
    return TRUE;
  }

  // A link that asks for a new window goes to the system's handler, never to a new view.
  webkit_policy_decision_ignore(decision);
  const guint button = webkit_navigation_action_get_mouse_button(action);
  const guint mods = webkit_navigation_action_get_modifiers(action);
  const bool held_other = (mods & (GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK)) != 0;
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      button == 1 && !held_other &&
      (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel")) {
    (void)w->setup_.opener->open_uri(uri);
  }
  return TRUE;
}

gboolean MainWindow::on_script_dialog(WebKitWebView* /*view*/, WebKitScriptDialog* dialog,
                                      gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  const auto kind = webkit_script_dialog_get_dialog_type(dialog);
  if (kind != WEBKIT_SCRIPT_DIALOG_ALERT && kind != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  GtkWidget* box = gtk_message_dialog_new(
      w->window_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      kind == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
      kind == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s",
      webkit_script_dialog_get_message(dialog));
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  const gint response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  if (kind == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  }
  return TRUE;
}

gboolean MainWindow::on_delete(GtkWidget* widget, GdkEvent* /*event*/, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  (void)widget;
  return w->setup_.on_close_request && w->setup_.on_close_request() ? TRUE : FALSE;
}

// Files and folders the user drops on the window become loadable by the page.
void MainWindow::on_drop(GtkWidget* /*widget*/, GdkDragContext* /*context*/, gint /*x*/, gint /*y*/,
                         GtkSelectionData* data, guint /*info*/, guint /*time*/, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris == nullptr) return;
  for (gchar** u = uris; *u != nullptr; ++u) {
    gchar* name = g_filename_from_uri(*u, nullptr, nullptr);
    if (name == nullptr) continue;
    const std::filesystem::path path(name);
    g_free(name);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      w->setup_.scope->grant_tree(path);
    } else if (std::filesystem::exists(path, ec)) {
      w->setup_.scope->grant_file(path);
    }
  }
  g_strfreev(uris);
}

WebViewEvents::WebViewEvents(std::shared_ptr<MainThread> main, WebKitWebView* view)
    : main_(std::move(main)), view_(view) {}

void WebViewEvents::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  main_->post([view = view_, script = event_script(event, payload)] {
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  });
}

}  // namespace zelto_desktop_lib::shell
