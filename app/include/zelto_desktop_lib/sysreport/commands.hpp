// The system report commands: system_report (nothing is collected on this system) and
// system_open, which opens the system page of a finding's action.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

#include <zelto_sysreport/model.hpp>

#include <string>

namespace zelto_desktop_lib::sysreport {

// GNOME Disks stands in for the storage page; no other action has a page here.
inline constexpr std::string_view kStorageApp = "org.gnome.DiskUtility.desktop";

void add_sysreport_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::sysreport
