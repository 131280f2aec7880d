// Loads the desktop shell, a shared object linked against GTK, WebKitGTK and the tray that the
// executable carries as bytes. It is written to an anonymous memory file and opened from
// there, so nothing lands on disk; its undefined symbols bind to the executable's own core.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace zelto_desktop_lib::shell_loader {

// The entry point the shell exports: start-up, the event loop, the exit code.
inline constexpr const char* kEntry = "zelto_shell_main";
using Entry = int (*)();

class Shell {
 public:
  explicit Shell(Entry entry) : entry_(entry) {}
  int run() const { return entry_(); }

 private:
  Entry entry_;
};

// The loaded shell, or why it could not be loaded (the dynamic loader's own words).
// The shell stays loaded until the process ends: GTK cannot be unloaded.
std::expected<Shell, std::string> load(std::span<const std::byte> image);

}  // namespace zelto_desktop_lib::shell_loader
