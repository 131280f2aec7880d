// The desktop application exactly as users get it, front end included, plus a driver for
// tests: a Unix socket (ZELTO_TEST_DRIVER) on which each line is the body of an async
// JavaScript function run in the page; the answer is one line, {"ok":true,"value":…} or
// {"ok":false,"error":"…"}. Real clicks and keys still come from xdotool.
#include "gtk_shell.hpp"

#include <zelto_desktop_lib/entry.hpp>
#include <zelto_desktop_lib/shell/desktop.hpp>
#include <zelto_desktop_lib/shell/desktop_handlers.hpp>

#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zelto_desktop_lib;

struct Driver {
  WebKitWebView* view = nullptr;
  int listener = -1;
};

struct Client {
  int fd;
  // Bytes received after the last newline, kept until the rest of the line arrives.
  std::string pending;
};

void answer(int fd, const nlohmann::json& reply) {
  const std::string line = reply.dump() + "\n";
  std::size_t done = 0;
  // write may take only part of the line, so the loop goes on from the first unsent byte. On an
  // error the rest of the reply is dropped.
  while (done < line.size()) {
    const auto n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

struct Call {
  int fd;
};

// Takes over the Call made in on_client, so it is freed on every way out. A null value means that
// the script failed, and the error message becomes the answer.
void on_result(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value == nullptr) {
    answer(call->fd, {{"ok", false}, {"error", error != nullptr ? error->message : "failed"}});
    if (error != nullptr) g_error_free(error);
    return;
  }
  // JavaScript's undefined has no JSON form, so a function that returns nothing is answered with
  // null.
  nlohmann::json out = nullptr;
  if (!jsc_value_is_undefined(value)) {
    char* text = jsc_value_to_json(value, 0);
    if (text != nullptr) out = nlohmann::json::parse(text, nullptr, false);
    g_free(text);
  }
  g_object_unref(value);
  answer(call->fd, {{"ok", true}, {"value", out}});
}

gboolean on_client(gint fd, GIOCondition /*condition*/, gpointer data) {
  auto* self = static_cast<std::pair<Driver*, Client*>*>(data);
  char buf[65536];
  const auto n = ::read(fd, buf, sizeof buf);
  // Zero means that the peer closed the connection. The handler then frees the client and the
  // pair, and returning G_SOURCE_REMOVE keeps GLib from calling it again with freed data.
  if (n <= 0) {
    ::close(fd);
    delete self->second;
    delete self;
    return G_SOURCE_REMOVE;
  }
  Client& c = *self->second;
  c.pending.append(buf, static_cast<std::size_t>(n));
  // One read can end in the middle of a line or bring several. With "a\nb" pending, "a" is run and
  // "b" waits for its newline.
  for (auto nl = c.pending.find('\n'); nl != std::string::npos; nl = c.pending.find('\n')) {
    const std::string body = c.pending.substr(0, nl);
    c.pending.erase(0, nl + 1);
    // The call returns before the script has finished, and on_result writes the answer later.
    // Scripts sent together can therefore answer in a different order. The -1 says that the body
    // ends at its zero byte.
    webkit_web_view_call_async_javascript_function(self->first->view, body.c_str(), -1, nullptr,
                                                   nullptr, nullptr, nullptr, &on_result,
                                                   new Call{fd});
  }
  return G_SOURCE_CONTINUE;
}

gboolean on_connect(gint fd, GIOCondition /*condition*/, gpointer data) {
  auto* driver = static_cast<Driver*>(data);
  const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (client >= 0) {
    g_unix_fd_add(client, G_IO_IN, on_client,
                  new std::pair<Driver*, Client*>(driver, new Client{client, {}}));
  }
  // The listener stays active even when accept fails, so later clients can still connect.
  return G_SOURCE_CONTINUE;
}

std::expected<void, std::string> start_driver(AppHandle& app) {
  const char* path = std::getenv("ZELTO_TEST_DRIVER");
  // Without the variable no socket is made and the application starts normally.
  if (path == nullptr || *path == '\0') return {};
  auto window = std::dynamic_pointer_cast<shell::MainWindow>(app.registry.get<shell::Window>());
  if (!window) return std::unexpected(std::string("the driver finds no main window"));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs room for its terminating zero, so a length equal to the array size is already
  // too long.
  if (fd < 0 || std::strlen(path) >= sizeof addr.sun_path) {
    return std::unexpected(std::string("the driver cannot make its socket"));
  }
  // The copy relies on the length check above. The unlink after it clears a socket file left by an
  // earlier run, since bind fails on an existing path.
  std::strcpy(addr.sun_path, path);
  ::unlink(path);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
    return std::unexpected(std::string("the driver cannot listen on ") + path);
  }
  // Lives as long as the process.
  auto* driver = new Driver{window->web_view(), fd};
  g_unix_fd_add(fd, G_IO_IN, on_connect, driver);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // When helper gives an exit code, the process ends here without opening a window. _Exit skips
  // exit handlers and static destructors.
  if (auto code = helper(args)) std::_Exit(*code);
  shell::DesktopOptions options = desktop::options();
  // start_driver looks up the main window in the registry, so it can only run once that window is
  // registered.
  options.after_tray = start_driver;
  return shell::run_desktop(options);
}
