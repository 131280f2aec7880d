// Handing files, folders and addresses to other applications: the default handler of a
// URI and the file manager's selection. Nothing goes through a shell.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::browse {

// Registered in the application's registry; tests put in their own. Safe from any thread.
class Opener {
 public:
  virtual ~Opener() = default;
  // Opens a URI ("file://...", "steam://...", "vscode://...") in its default handler.
  virtual std::expected<void, std::string> open_uri(const std::string& uri) = 0;
  // Shows the folder of `absolute_path` in the file manager with the item selected.
  virtual std::expected<void, std::string> reveal(const std::string& absolute_path) = 0;
  // Starts the installed application of a desktop file id ("org.gnome.DiskUtility.desktop").
  virtual std::expected<void, std::string> launch_app(const std::string& desktop_id) = 0;
};

// GIO's default handlers (g_app_info_launch_default_for_uri) and the file manager's
// org.freedesktop.FileManager1.ShowItems on the session bus.
std::shared_ptr<Opener> gio_opener();

// The file:// URI of a path (made absolute first, links left as they are); none when the
// path cannot be written as one.
std::expected<std::string, std::string> file_uri(std::string_view path);

// Whether opening `path` could run it: a .desktop file (by its name or the name it
// resolves to), an ELF program, or a script with an execute bit and a "#!" line. Such
// files are revealed instead; every other file opens in its application.
bool runs_when_opened(std::string_view path);

// "vscode://file/" and the folder path without leading "/", every byte outside
// [A-Za-z0-9-./:_~] written as %XX (upper-case hex); "\" becomes "/".
std::string vscode_url(std::string_view folder);

}  // namespace zelto_desktop_lib::browse
