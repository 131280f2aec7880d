/*
 * Builds the program's command table by passing one empty table through the modules in turn. Each
 * call adds that module's commands under their names, and the finished table goes to
 * make_application. A name added twice does not fail: the later command takes the place of the
 * earlier one, so the order of the calls decides which of them is kept. A new module has to be
 * called here for its commands to be found.
 */
#include "zelto_desktop_lib/core/commands.hpp"

#include "zelto_desktop_lib/ai/commands.hpp"
#include "zelto_desktop_lib/browse/commands.hpp"
#include "zelto_desktop_lib/cache/upkeep.hpp"
#include "zelto_desktop_lib/core/info_commands.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/core/shell_commands.hpp"
#include "zelto_desktop_lib/core/state_commands.hpp"
#include "zelto_desktop_lib/dup/find.hpp"
#include "zelto_desktop_lib/dup/plan.hpp"
#include "zelto_desktop_lib/export/commands.hpp"
#include "zelto_desktop_lib/hold/trash.hpp"
#include "zelto_desktop_lib/mcp/commands.hpp"
#include "zelto_desktop_lib/plans/history.hpp"
#include "zelto_desktop_lib/plans/preview.hpp"
#include "zelto_desktop_lib/plans/recover.hpp"
#include "zelto_desktop_lib/plans/run.hpp"
#include "zelto_desktop_lib/play/commands.hpp"
#include "zelto_desktop_lib/presets/commands.hpp"
#include "zelto_desktop_lib/rename/preview.hpp"
#include "zelto_desktop_lib/rules/commands.hpp"
#include "zelto_desktop_lib/scan/after_change.hpp"
#include "zelto_desktop_lib/scan/command.hpp"
#include "zelto_desktop_lib/scan/drive_commands.hpp"
#include "zelto_desktop_lib/schedule/commands.hpp"
#include "zelto_desktop_lib/share/commands.hpp"
#include "zelto_desktop_lib/subtitle/commands.hpp"
#include "zelto_desktop_lib/sysreport/commands.hpp"
#include "zelto_desktop_lib/update/commands.hpp"

namespace zelto_desktop_lib {

// Each module adds the commands whose bodies it has built.
CommandTable build_command_table() {
  // Passed by reference to each call below, so every module sees the same table with the commands
  // added before its own.
  CommandTable table;
  settings::add_settings_commands(table);
  add_state_commands(table);
  add_info_commands(table);
  add_drive_commands(table);
  rules::add_rules_commands(table);
  add_cache_commands(table);
  add_scan_commands(table);
  add_scan_after_change_command(table);
  browse::add_browse_commands(table);
  plans::add_preview_commands(table);
  plans::add_history_commands(table);
  plans::add_run_commands(table);
  plans::add_recover_commands(table);
  renaming::add_rename_commands(table);
  play::add_play_commands(table);
  shell::add_shell_commands(table);
  ai::add_ai_commands(table);
  subtitle::add_subtitle_commands(table);
  add_dup_commands(table);
  add_dup_plan_command(table);
  hold::add_hold_commands(table);
  mcp::add_mcp_commands(table);
  add_preset_commands(table);
  add_schedule_commands(table);
  share::add_share_commands(table);
  export_::add_export_commands(table);
  update::add_update_commands(table);
  sysreport::add_sysreport_commands(table);
  // The table should be complete at this point. Tasks started by the dispatcher refer to commands
  // inside it, and a later add could move or replace them.
  return table;
}

}  // namespace zelto_desktop_lib
