#include "gtk_shell.hpp"

#include <gio/gio.h>

namespace zelto_desktop_lib::shell {

namespace {

std::expected<void, std::string> launch(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  std::string text = error != nullptr ? error->message : "cannot open " + uri;
  g_clear_error(&error);
  return std::unexpected(std::move(text));
}

}  // namespace

std::expected<void, std::string> GioOpener::open_uri(const std::string& uri) {
  using Result = std::expected<void, std::string>;
  // Links clicked in the page arrive on the main thread, which must not wait for itself.
  if (g_main_context_is_owner(g_main_context_default())) return launch(uri);
  return on_main<Result>(*main_, [uri](std::function<void(Result)> done) { done(launch(uri)); });
}

}  // namespace zelto_desktop_lib::shell
