/*
 * Offers the command that lists the drives; the reply is built wholly by zelto_scan.
 */
#include "zelto_desktop_lib/scan/drive_commands.hpp"

#include <zelto_scan/volumes.hpp>

namespace zelto_desktop_lib {

void add_drive_commands(CommandTable& table) {
  table.add(task_command("list_drives", [](Args&) -> Outcome {
    return reply(zelto_scan::volumes::list_drives_reply());
  }));
}

}  // namespace zelto_desktop_lib
