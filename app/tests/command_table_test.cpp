// Every command of the interface and the mode it must run in. A command joins the table
// only when its body is built; whatever is registered must match this list.
#include "zelto_desktop_lib/core/commands.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Built once, on the first call, and the same object ever after; the test below relies on that
// when it compares an iterator from one call with end() from another. A name entered twice would
// keep just one of its modes without any error, which shows up as a size one short in the count
// test.
const std::map<std::string, std::string>& expected_modes() {
  static const std::map<std::string, std::string> modes = {
      {"app_info", "inline"},
      {"tr_count", "inline"},
      {"window_theme", "inline"},
      {"window_maximize", "inline"},
      {"pick_folder", "task"},
      {"open_site", "task"},
      {"settings_get", "task"},
      {"settings_save", "task"},
      {"update_get", "task"},
      {"update_check", "blocking"},
      {"update_open", "task"},
      {"update_download", "blocking"},
      {"update_apply", "inline"},
      {"list_drives", "task"},
      {"scan_folder", "blocking"},
      {"cancel_scan", "inline"},
      {"last_scan", "blocking"},
      {"cached_drives", "blocking"},
      {"scan_after_change", "blocking"},
      {"cache_clear", "task"},
      {"rules_get", "task"},
      {"rules_save", "task"},
      {"list_folder", "blocking"},
      {"list_media", "blocking"},
      {"read_text", "blocking"},
      {"inspect_file", "blocking"},
      {"image_thumb", "blocking"},
      {"open_file", "task"},
      {"open_folder", "task"},
      {"reveal_file", "task"},
      {"open_in_vscode", "task"},
      {"video_subtitles", "blocking"},
      {"subtitle_map", "blocking"},
      {"subtitle_pick", "task"},
      {"game_launcher", "blocking"},
      {"launch_game", "task"},
      {"schedule_list", "task"},
      {"schedule_save", "task"},
      {"schedule_remove", "task"},
      {"schedule_run", "blocking"},
      {"hold_list", "blocking"},
      {"hold_trash", "blocking"},
      {"recover_list", "blocking"},
      {"recover_apply", "blocking"},
      {"history", "task"},
      {"history_ops", "blocking"},
      {"undo_ops", "blocking"},
      {"undo_plan", "blocking"},
      {"run_plan", "blocking"},
      {"preview_relocate", "blocking"},
      {"preview_rename", "blocking"},
      {"preset_list", "task"},
      {"preset_run", "blocking"},
      {"dup_find", "blocking"},
      {"dup_plan", "blocking"},
      {"dup_cancel", "inline"},
      {"rename_preview", "blocking"},
      {"rename_ai", "blocking"},
      {"ai_config", "task"},
      {"ai_save", "task"},
      {"ai_ask", "blocking"},
      {"ai_test", "blocking"},
      {"mcp_status", "task"},
      {"mcp_save", "task"},
      {"mcp_token", "task"},
      {"mcp_token_new", "task"},
      {"share_meta", "task"},
      {"share_list", "blocking"},
      {"share_get", "blocking"},
      {"share_post", "blocking"},
      {"share_delete", "blocking"},
      {"share_report", "blocking"},
      {"share_collect", "blocking"},
      {"share_cancel", "inline"},
      {"share_open_link", "task"},
      {"export_status", "task"},
      {"export_token_save", "task"},
      {"export_plan", "blocking"},
      {"export_send", "blocking"},
      {"export_cancel", "inline"},
      {"export_open", "task"},
      {"play_video", "task"},
      {"video_probe", "blocking"},
      {"system_report", "blocking"},
      {"system_open", "task"},
  };
  return modes;
}

}  // namespace

// Guards the list itself and looks at no registered command. A new command needs its row above,
// with the total and the count of its mode raised together: one more blocking command makes 86 and
// 43.
TEST(CommandTable, FullListHasTheInterfaceCounts) {
  int inline_count = 0, task = 0, blocking = 0;
  for (const auto& [name, mode] : expected_modes()) {
    // Each comparison adds 0 or 1. A misspelt mode adds to none of the three, so the counts would
    // no longer sum to the total, 9 + 34 + 42 = 85.
    inline_count += mode == "inline";
    task += mode == "task";
    blocking += mode == "blocking";
  }
  EXPECT_EQ(expected_modes().size(), 85u);
  EXPECT_EQ(inline_count, 9);
  EXPECT_EQ(task, 34);
  EXPECT_EQ(blocking, 42);
}

// Goes from the built table to the list, not the other way, so a listed command that is not
// registered passes while a registered one that is not listed fails.
TEST(CommandTable, EveryRegisteredCommandRunsInItsMode) {
  const auto table = zelto_desktop_lib::build_command_table();
  for (const auto& command : table.commands()) {
    auto it = expected_modes().find(command.name);
    // An ASSERT and not an EXPECT, because the next check reads it->second, which is undefined at
    // end().
    ASSERT_NE(it, expected_modes().end()) << "unknown command " << command.name;
    EXPECT_EQ(zelto_desktop_lib::run_mode_name(command.mode), it->second) << command.name;
    // Which callable has to be set depends on the mode: prepare for a blocking command, body for
    // an inline or task one. The other of the two is not checked.
    if (command.mode == zelto_desktop_lib::RunMode::blocking) {
      EXPECT_TRUE(command.prepare) << command.name;
    } else {
      EXPECT_TRUE(command.body) << command.name;
    }
  }
}
