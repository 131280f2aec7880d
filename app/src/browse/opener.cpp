/*
 * Hands files, folders and URIs to the desktop through GIO and the session bus. GioOpener
 * implements the Opener interface, and its methods turn GLib errors into plain strings. The free
 * functions prepare what it is given: file_uri and vscode_url build URIs, and runs_when_opened
 * tells callers which files should be shown in the file manager instead of opened.
 */
#include "zelto_desktop_lib/browse/opener.hpp"

#include <zelto_base/file_read.hpp>
#include <zelto_base/path_text.hpp>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace zelto_desktop_lib::browse {

namespace {

// Takes ownership of `error`: the message is copied before the error that holds it is freed, so
// callers must not use it again.
std::string take_error(GError* error, std::string_view fallback) {
  if (error == nullptr) return std::string(fallback);
  std::string text = error->message != nullptr ? error->message : std::string(fallback);
  g_error_free(error);
  return text;
}

class GioOpener final : public Opener {
 public:
  std::expected<void, std::string> open_uri(const std::string& uri) override {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
      return std::unexpected(take_error(error, "no application opens " + uri));
    }
    return {};
  }

  std::expected<void, std::string> launch_app(const std::string& desktop_id) override {
    // Gives null when no desktop entry with this id can be loaded, and sets no GError, hence the
    // message made here.
    GDesktopAppInfo* info = g_desktop_app_info_new(desktop_id.c_str());
    if (info == nullptr) return std::unexpected(desktop_id + " is not installed");
    GError* error = nullptr;
    const bool started = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
    // Released before the result is checked, so the success and failure paths both drop the
    // reference.
    g_object_unref(info);
    if (!started) return std::unexpected(take_error(error, "cannot start " + desktop_id));
    return {};
  }

  std::expected<void, std::string> reveal(const std::string& absolute_path) override {
    auto uri = file_uri(absolute_path);
    if (!uri) return std::unexpected(uri.error());
    GError* error = nullptr;
    // Returns a new reference to the shared connection, which is dropped after the call whether or
    // not it succeeded.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) return std::unexpected(take_error(error, "no session bus"));
    // Set up only after the bus is known to exist, so the early returns above leave no builder to
    // clear. g_variant_new then consumes it, and the call takes over the floating tuple.
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&items, "s", uri->c_str());
    // Waits for the file manager's answer, for at most 10000 ms. The second argument of ShowItems
    // is a startup id, left empty here.
    GVariant* result = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    g_object_unref(bus);
    if (result == nullptr) return std::unexpected(take_error(error, "the file manager failed"));
    g_variant_unref(result);
    return {};
  }
};

bool ends_with_desktop(std::string_view path) {
  constexpr std::string_view kExt = ".desktop";
  if (path.size() < kExt.size()) return false;
  const auto tail = path.substr(path.size() - kExt.size());
  for (std::size_t i = 0; i < kExt.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kExt[i]) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<Opener> gio_opener() {
  return std::make_shared<GioOpener>();
}

std::expected<std::string, std::string> file_uri(std::string_view path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::unexpected(ec.message());
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, &error);
  if (uri == nullptr) return std::unexpected(take_error(error, "not a local path"));
  std::string out(uri);
  g_free(uri);
  return out;
}

bool runs_when_opened(std::string_view path) {
  const std::string p(path);
  // A link named "notes.txt" may lead to a launcher: the name it resolves to counts too.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(p.c_str(), nullptr), &std::free);
  // Tested before stat, so the suffix alone is enough, even for a path that does not exist. A
  // failed realpath leaves only the given name to judge by.
  if (ends_with_desktop(path) || (real && ends_with_desktop(real.get()))) return true;
  struct stat st {};
  // Devices and FIFOs are never opened: opening some of them has effects of its own.
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // True when any of the owner, group or other execute bits is set, not just the one that applies
  // to this user.
  const bool executable = (st.st_mode & 0111) != 0;
  // Four bytes cover both marks tested below. The ELF literal is split in two because "\x7fE"
  // would be read as one longer hex escape.
  auto head = zelto_base::file_read::head(p, 4);
  // An executable we cannot read is still not opened.
  if (!head) return executable && head.error() != zelto_base::file_read::not_regular();
  // A program, whatever its mode; a script only when the system would run it. Documents
  // with an execute bit (every file of a FAT, exFAT or NTFS drive) open as documents.
  if (head->bytes.starts_with("\x7f"
                              "ELF"))
    return true;
  return executable && head->bytes.starts_with("#!");
}

std::string vscode_url(std::string_view folder) {
  std::string text = zelto_base::path_text::lossy(folder);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "vscode://file/";
  for (const char ch : rest) {
    const auto b = static_cast<unsigned char>(ch);
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                      b == '-' || b == '.' || b == '/' || b == ':' || b == '_' || b == '~';
    if (keep) {
      url += ch;
    } else {
      url += '%';
      // High half first, then low: a space, 0x20, gives "2" and "0".
      url += kHex[b >> 4];
      url += kHex[b & 0xF];
    }
  }
  return url;
}

}  // namespace zelto_desktop_lib::browse
