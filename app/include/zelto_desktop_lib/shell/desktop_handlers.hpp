// The application's side of the desktop shell: the handlers of the window, the tray and a
// second launch, and the setup hook, handed to the shell by start-up.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/shell/desktop.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::desktop {

// Brings the main window forward: un-minimise, show, focus.
void focus_main(AppHandle& app);

// A second launch: its arguments and working directory have no effect.
void on_second_instance(AppHandle& app);

// "tray-open" brings the window forward, "tray-quit" ends the program; others are ignored.
void on_tray_menu(AppHandle& app, std::string_view item);

// The main window's close request. True when the window was hidden to the tray instead of
// closing: the `tray` setting is on and a tray icon is there to bring it back.
bool on_window_event(AppHandle& app);

// The setup hook's steps before the tray is built.
std::expected<void, std::string> setup(AppHandle& app);

// The tray's texts: the Korean catalogue's, whatever the system's language.
std::string tray_text(std::string_view message_id);

// The shell's options with the handlers above.
shell::DesktopOptions options();

}  // namespace zelto_desktop_lib::desktop
