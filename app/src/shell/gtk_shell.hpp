// The GTK 3 + WebKitGTK implementation of the shell's interfaces. GTK is touched on the
// main thread only: GlibMainThread::post and GtkDialogs may be called from any
// thread and hand their work to it.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/shell/asset_protocol.hpp"
#include "zelto_desktop_lib/shell/bridge.hpp"
#include "zelto_desktop_lib/shell/config.hpp"
#include "zelto_desktop_lib/shell/page_protocol.hpp"
#include "zelto_desktop_lib/shell/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace zelto_desktop_lib::shell {

// No GPU to draw with: WebKit would composite every frame in software GL, about five times
// the work of painting only what changed.
bool renders_in_software();

class GlibMainThread final : public MainThread {
 public:
  void post(std::function<void()> work) override;
  void quit() override;
};

// Runs `work` on the main thread and waits for its result. Must not be called there.
template <class T>
T on_main(MainThread& main, std::function<void(std::function<void(T)> done)> work) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  main.post([promise, work = std::move(work)] {
    work([promise](T value) { promise->set_value(std::move(value)); });
  });
  return future.get();
}

class GtkDialogs final : public Dialogs {
 public:
  GtkDialogs(std::shared_ptr<MainThread> main, GtkWindow* parent)
      : main_(std::move(main)), parent_(parent) {}
  std::optional<std::string> pick_folder() override;
  std::optional<std::string> pick_file(const FileFilter& filter,
                                       const std::optional<std::string>& folder) override;

 private:
  std::shared_ptr<MainThread> main_;
  GtkWindow* parent_;
};

// What the main window needs from the rest of the application.
struct WindowSetup {
  WindowConfig config;
  const AssetTable* assets = nullptr;
  std::string invocation_key;
  std::string bridge_script;
  AssetAllows allows;
  std::function<void(const std::filesystem::path&, bool folder)> grant_dropped;
  std::shared_ptr<Dispatcher> dispatcher;
  std::shared_ptr<MainThread> main;
  std::function<void(const std::string& uri)> open_link;  // the system's default handler
  std::filesystem::path web_data_dir;                     // the web view's storage
  std::string media_proxy;             // the media server's address, the web view's proxy for http
  std::vector<std::uint8_t> icon_png;  // 32 x 32; none leaves the window without an icon
  std::function<bool()> on_close_request;  // true: the close is cancelled
};

class MainWindow final : public Window {
 public:
  explicit MainWindow(WindowSetup setup);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  std::expected<void, std::string> set_theme(std::optional<Theme> theme) override;
  std::expected<bool, std::string> set_maximized(bool on) override;
  void bring_forward() override;
  void hide() override;

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  // Shows the window with the app's page.
  void load();

 private:
  static void serve_page_request(WebKitURISchemeRequest* request, gpointer self);
  static void serve_asset_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_page_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer self);
  static void on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                      GtkSelectionData* data, guint info, guint time, gpointer self);

  void load_page();

  WindowSetup setup_;
  // Calls without the launch's key stay unanswered; WebKit would settle a reply that is
  // let go, so the newest few are held.
  std::deque<WebKitScriptMessageReply*> dropped_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  // Set once the page has been loaded again after its web process ended.
  bool reloaded_ = false;
};

// Hands events to the page's listeners by evaluating script in the main frame.
class WebViewEvents final : public EventSink {
 public:
  WebViewEvents(std::shared_ptr<MainThread> main, WebKitWebView* view);
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override;

 private:
  std::shared_ptr<MainThread> main_;
  WebKitWebView* view_;  // lives as long as the main loop
};

// The tray icon and its menu; absent when no status notifier host is running.
class Tray final : public TrayMenu {
 public:
  // `icon_dir` holds "zelto.png"; without it the tray shows a theme icon.
  Tray(const std::function<std::string(std::string_view message_id)>& text,
       const std::optional<std::filesystem::path>& icon_dir,
       std::function<void(std::string_view item)> chosen);
  ~Tray() override;
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  void relabel(const std::function<std::string(std::string_view message_id)>& text) override;
  // A status notifier host shows the icon.
  bool shown() const override { return shown_ != FALSE; }

 private:
  struct Item {
    GtkWidget* widget;
    std::string message_id;
  };
  static void on_activate(GtkMenuItem* item, gpointer self);

  std::function<void(std::string_view)> chosen_;
  GObject* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
  std::vector<Item> items_;
  gboolean shown_ = FALSE;
};

}  // namespace zelto_desktop_lib::shell
