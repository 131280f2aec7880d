/*
 * Starts the desktop application and runs it until the window is gone. run_desktop claims the
 * single instance, builds the application and its command table, then the GTK window, the tray and
 * the services that commands look up in the registry, and last loads the page and enters the main
 * loop. The order matters: the window takes over its setup by move, and the dialogs and event sink
 * need the finished window. Failures before the loop return an exit code; after it the process
 * ends on the spot.
 */
#include "zelto_desktop_lib/shell/desktop.hpp"

#include "gtk_shell.hpp"
#include "zelto_desktop_lib/core/data_dir.hpp"
#include "zelto_desktop_lib/shell/bridge.hpp"
#include "zelto_desktop_lib/shell/media_server.hpp"
#include "zelto_desktop_lib/shell/single_instance.hpp"

#include <zelto_base/atomic_file.hpp>

#include <glib-unix.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace zelto_desktop_lib::shell {

namespace {

constexpr std::size_t kContextStack = 8u << 20;

// The configuration turned into what the shell builds the window from.
struct AppContext {
  WindowConfig window;
  const AssetTable* assets = nullptr;
  std::string invocation_key;
};

// Shared with the worker thread through a raw pointer. It lives on the starter's stack, and the
// starter reads it only after joining.
struct ContextJob {
  const AssetTable* assets;
  std::optional<AppContext> context;
  bool failed = false;
};

void* build_context(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  // An exception leaving a thread's start function would end the process, so a failure to make the
  // key is passed on as a flag.
  try {
    AppContext c;
    c.assets = job->assets;
    c.invocation_key = make_invocation_key();
    job->context = std::move(c);
  } catch (const std::exception&) {
    job->failed = true;
  }
  return nullptr;
}

// Builds the context on a thread with an 8 MiB stack and waits for it.
std::expected<AppContext, std::string> context_on_own_thread(const AssetTable* assets) {
  ContextJob job{assets, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, &build_context, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::unexpected(std::string("unable to create thread with 8MiB stack"));
  // The join must come before any return from here on, since the thread writes into the local job.
  pthread_join(thread, nullptr);
  if (job.failed || !job.context) {
    return std::unexpected(std::string("the generated application context failed during creation"));
  }
  return std::move(*job.context);
}

// Reports on stderr and gives back the exit code, so callers can write `return start_failed(...)`.
int start_failed(const std::string& why) {
  std::fprintf(stderr, "젤토 실행 실패: %s\n", why.c_str());
  return 101;
}

// An absent or unreadable icon gives an empty vector, which also makes tray_icon_dir return
// nullopt.
std::vector<std::uint8_t> window_icon() {
  const EmbeddedAsset* icon = window_icons().find("/32x32.png");
  if (icon == nullptr) return {};
  auto bytes = asset_bytes(*icon);
  return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

// The tray takes its icon from a folder: the window's icon is written there once.
std::optional<std::filesystem::path> tray_icon_dir(const std::vector<std::uint8_t>& png) {
  if (png.empty()) return std::nullopt;
  auto dir = runtime_dir();
  if (!dir) return std::nullopt;
  const auto icons = *dir / "icons";
  std::error_code ec;
  std::filesystem::create_directories(icons, ec);
  const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
  // `ec` is tested first, so nothing is written when the folder could not be made.
  if (ec || !zelto_base::atomic_file::write(icons / "zelto.png", bytes)) return std::nullopt;
  return icons;
}

int setup_failed(const std::string& why) {
  std::fprintf(stderr, "setup failed: %s\n", why.c_str());
  return 101;
}

struct SecondLaunch {
  AppHandle* app;
  std::function<void(AppHandle&)> handler;
};

// Runs on the main loop whenever the instance listener is readable. The handler is called only if
// a request was really taken, and the source stays installed for further launches.
gboolean on_second_launch(gint fd, GIOCondition /*condition*/, gpointer data) {
  auto* s = static_cast<SecondLaunch*>(data);
  if (take_request(fd) && s->handler) s->handler(*s->app);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run_desktop(const DesktopOptions& options) {
  // A second launch hands over to the running instance; a data folder of its own
  // (ZELTO_DATA_DIR in use) runs an independent instance.
  std::optional<InstanceGuard::First> guard;
  // With an override the guard stays empty, so no listener is watched further down.
  if (!data_dir::override_of(data_dir::process_environment())) {
    auto dir = runtime_dir();
    if (!dir) return start_failed(dir.error());
    auto held = InstanceGuard::acquire(*dir);
    if (!held) return start_failed(held.error());
    // The running instance has taken over, so this launch counts as a success.
    if (std::holds_alternative<InstanceGuard::Handed>(*held)) return 0;
    // Kept in a local of run_desktop, so the claim is held for as long as the main loop runs.
    guard = std::move(std::get<InstanceGuard::First>(*held));
  }

  auto made = options.application();
  if (!made) return start_failed(made.error());
  auto app = made->app;
  CommandTable table = std::move(made->table);
  auto main = std::make_shared<GlibMainThread>();
  app->registry.manage<MainThread>(main);
  // The last chance to add commands: the table is moved into the dispatcher below. The main thread
  // is already in the registry for extend to use.
  if (options.extend) options.extend(table, *app);

  auto context = context_on_own_thread(options.assets);
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().c_str());
    return 101;
  }

  if (!gtk_init_check(nullptr, nullptr)) return start_failed("cannot open the display");

  auto dispatcher =
      std::make_shared<Dispatcher>(std::move(table), app, std::make_shared<Runtime>());
  WindowSetup setup;
  setup.config = context->window;
  setup.assets = context->assets;
  setup.invocation_key = context->invocation_key;
  if (options.asset_allows) {
    // The callbacks capture app as a shared pointer, so the application outlives every one of
    // them.
    setup.allows = [app, f = options.asset_allows](const std::filesystem::path& p) {
      return f(*app, p);
    };
  }
  // Media elements cannot read the asset protocol; without the server they only lose video.
  auto media = MediaServer::start(setup.allows);
  if (media) {
    setup.media_proxy = (*media)->proxy_uri();
  } else {
    std::fprintf(stderr, "zelto: videos will not play in the window: %s\n", media.error().c_str());
  }
  // Built only now because it needs the launch's key and the media server's prefix. The key must
  // be the one in setup.invocation_key, or the page's own calls would not match it.
  setup.bridge_script = bridge_script(setup.invocation_key, media ? (*media)->url_prefix() : "",
                                      renders_in_software());
  if (options.grant_dropped) {
    setup.grant_dropped = [app, f = options.grant_dropped](const std::filesystem::path& p,
                                                           bool folder) { f(*app, p, folder); };
  }
  if (options.open_link) {
    setup.open_link = [app, f = options.open_link](const std::string& uri) { f(*app, uri); };
  }
  setup.dispatcher = dispatcher;
  setup.main = main;
  if (options.web_data_dir) setup.web_data_dir = options.web_data_dir(*app);
  setup.icon_png = window_icon();
  const auto icon_dir = tray_icon_dir(setup.icon_png);
  setup.on_close_request = [app, handler = options.on_close_request] {
    // Without a handler this is false and the window closes.
    return handler && handler(*app);
  };
  // setup is moved from here on; anything the window needs has to be set above.
  auto window = std::make_shared<MainWindow>(std::move(setup));
  // Destroying the window is what makes gtk_main return below.
  g_signal_connect(window->gtk_window(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  app->registry.manage<Window>(window);
  app->registry.manage<Dialogs>(std::make_shared<GtkDialogs>(main, window->gtk_window()));
  app->events = std::make_shared<WebViewEvents>(main, window->web_view());
  // Lives as long as the process.
  auto* second = new SecondLaunch{app.get(), options.on_second_instance};
  if (guard) g_unix_fd_add(guard->listener.get(), G_IO_IN, on_second_launch, second);

  // Setup, once the window exists and before the first command is served.
  if (options.before_tray) {
    if (auto r = options.before_tray(*app); !r) return setup_failed(r.error());
  }
  // Without a text source the message ids themselves become the menu labels.
  auto text =
      options.tray_text ? options.tray_text : [](std::string_view id) { return std::string(id); };
  auto tray = std::make_shared<Tray>(text, icon_dir,
                                     [app, handler = options.on_tray_menu](std::string_view item) {
                                       if (handler) handler(*app, item);
                                     });
  app->registry.manage<TrayMenu>(tray);
  if (options.after_tray) {
    if (auto r = options.after_tray(*app); !r) return setup_failed(r.error());
  }

  // The page comes last, so its first command finds the registry, events and tray in place.
  window->load();
  gtk_main();

  // Background threads are detached by design and end with the process; every store is
  // written when it changes, so nothing is saved on the way out.
  std::fflush(nullptr);
  // _Exit runs no destructors, so detached threads never see objects torn down under them. It does
  // not flush stdio either, hence the fflush before it.
  std::_Exit(0);
}

}  // namespace zelto_desktop_lib::shell
