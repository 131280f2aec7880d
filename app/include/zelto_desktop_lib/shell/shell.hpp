// What the program asks of the desktop shell. Commands find these in the registry; the
// GTK implementation fills them at start-up, and tests may put their own in.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::shell {

enum class Theme : std::uint8_t { light, dark };

// The main window. Every call runs on the main thread (inline commands, handlers).
class Window {
 public:
  virtual ~Window() = default;
  // None follows the system's appearance.
  virtual std::expected<void, std::string> set_theme(std::optional<Theme> theme) = 0;
  // Maximises or restores; answers whether the window was maximised before, so that a
  // view that maximised it for a while knows whether to restore it afterwards.
  virtual std::expected<bool, std::string> set_maximized(bool on) = 0;
  // Un-minimise, show, focus; failures are ignored.
  virtual void bring_forward() = 0;
  virtual void hide() = 0;
};

// The one file-type filter of an open-file dialog.
struct FileFilter {
  std::string label;
  std::vector<std::string> extensions;  // without the dot; matched in any letter case
};

// Native dialogs; called from a task thread, shown on the main thread while the caller waits.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen folder, or none when the user cancels.
  virtual std::optional<std::string> pick_folder() = 0;
  // One existing local file passing `filter`, starting in `folder` when given; none when
  // the user cancels.
  virtual std::optional<std::string> pick_file(const FileFilter& filter,
                                               const std::optional<std::string>& folder) = 0;
};

// The tray menu's items, relabelled when the interface's language changes.
class TrayMenu {
 public:
  virtual ~TrayMenu() = default;
  // Sets each item's text to `text(message_id)`; runs on the main thread.
  virtual void relabel(const std::function<std::string(std::string_view message_id)>& text) = 0;
  // A status notifier host shows the icon; without one a hidden window could not come back.
  virtual bool shown() const = 0;
};

// Runs work on the main thread, in order. Safe from any thread.
class MainThread {
 public:
  virtual ~MainThread() = default;
  virtual void post(std::function<void()> work) = 0;
  // Ends the event loop; the program then exits with code 0.
  virtual void quit() = 0;
};

}  // namespace zelto_desktop_lib::shell
