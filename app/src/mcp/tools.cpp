/*
 * Runs an MCP tool by name and turns its outcome, good or bad, into the JSON a client receives.
 * call_tool is the way in: it dispatches through run_body, turns a thrown std::exception into an
 * error outcome, then records and announces an activity entry before building the reply. The
 * argument helpers read loosely typed JSON and report what is missing or of the wrong type, and
 * the text helpers format sizes and times.
 */
#include "zelto_desktop_lib/mcp/tools.hpp"

#include "zelto_desktop_lib/core/path_parts.hpp"
#include "zelto_desktop_lib/mcp/folder_tools.hpp"
#include "zelto_desktop_lib/mcp/plan_tools.hpp"
#include "zelto_desktop_lib/mcp/records.hpp"
#include "zelto_desktop_lib/mcp/response.hpp"
#include "zelto_desktop_lib/mcp/rpc.hpp"
#include "zelto_desktop_lib/mcp/server.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>

namespace zelto_desktop_lib::mcp {

using nlohmann::json;

namespace {

// The pointer leads into the given object, so it is good only while that object lives unchanged. A
// non-object, such as null arguments, reads as having no members.
const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A whole number not below zero, however it was made.
std::optional<std::uint64_t> non_negative(const json* v) {
  if (v == nullptr) return std::nullopt;
  // The library parses 20 as unsigned, but a value built from a C++ int is stored as signed, so
  // both kinds are tried. -1 falls through to nullopt.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(v->get<std::int64_t>());
  }
  return std::nullopt;  // a fraction such as 20.0 is a float and counts as absent
}

std::uint64_t now_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // A clock set before 1970 gives a negative count, which would become a huge number when cast, so
  // it is held at 0.
  return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

// The names are matched exactly and an unknown one is an ordinary error outcome. The client name
// goes only to run_plan and undo_plan.
ToolOutcome run_body(const Context& ctx, std::string_view name, const json& arguments,
                     const std::string& client) {
  if (name == "zelto_status") return zelto_status(ctx);
  if (name == "list_folder") return list_folder(ctx, arguments);
  if (name == "preview_plan") return preview_plan(ctx, arguments);
  if (name == "run_plan") return run_plan(ctx, arguments, client);
  if (name == "history") return history(ctx, arguments);
  if (name == "undo_plan") return undo_plan(ctx, arguments, client);
  if (name == "find_folders") return find_folders(ctx, arguments);
  if (name == "scan_folder") return scan_folder(ctx, arguments);
  return std::unexpected("unknown tool: " + std::string(name));
}

}  // namespace

// A failed tool is still a normal result, with the message as its text and isError true. A success
// carries the same value twice, as printed text and as structuredContent.
json tool_result(const ToolOutcome& outcome) {
  if (!outcome) {
    return json{{"content", json::array({json{{"type", "text"}, {"text", outcome.error()}}})},
                {"isError", true}};
  }
  std::string text;
  try {
    text = pretty(*outcome);
  } catch (const json::exception&) {
    // If printing throws, the text block stays but is empty, and the structured value is still put
    // into the result.
    text.clear();
  }
  return json{{"content", json::array({json{{"type", "text"}, {"text", text}}})},
              {"isError", false},
              {"structuredContent", *outcome}};
}

// Gives the one-line detail of an activity entry. An error wins over everything else; a run_plan
// outcome with done 3 and summary "Tidy" gives "3 · Tidy"; other tools show one of their
// arguments.
std::string activity_detail(std::string_view name, const json& arguments,
                            const ToolOutcome& outcome) {
  if (!outcome) return first_chars(outcome.error(), kDetailChars);
  if (name == "run_plan") {
    const json* done = member(*outcome, "done");
    const json* summary = member(*outcome, "summary");
    // A missing, negative or fractional count shows as 0 rather than failing a call that has
    // already run.
    const std::uint64_t n = non_negative(done).value_or(0);
    const std::string s =
        summary != nullptr && summary->is_string() ? summary->get<std::string>() : "";
    return std::to_string(n) + " · " + s;
  }
  // The order matters: the first key present decides, even when its value is not a string, and
  // then the detail is empty instead of coming from a later key.
  for (const char* key : {"path", "root", "plan_id"}) {
    if (const json* v = member(arguments, key)) return v->is_string() ? v->get<std::string>() : "";
  }
  return "";
}

json call_tool(const Context& ctx, std::string_view name, const json& arguments,
               const std::string& client) {
  ToolOutcome outcome;
  try {
    outcome = run_body(ctx, name, arguments, client);
  } catch (const std::exception& e) {
    // A body that throws is a failed call, never a dead connection.
    outcome = std::unexpected(std::string(e.what()));
  }
  // Built after the body has run, because the success flag and the detail both come from the
  // outcome. Failed calls are recorded too.
  Activity entry{now_seconds(), client, std::string(name), outcome.has_value(),
                 activity_detail(name, arguments, outcome)};
  // The result of recording is dropped on purpose, so it cannot change the answer to the client.
  // Without a server the entry is still emitted.
  if (ctx.server) (void)ctx.server->record(entry);
  ctx.emit("mcp-activity", zelto_base::record::Json(entry));
  return tool_result(outcome);
}

// A missing argument and a wrong one look alike to the caller: 20 gives 20, while "20", -1 and
// 20.0 all give nullopt.
std::optional<std::uint64_t> count_arg(const json& arguments, std::string_view key) {
  return non_negative(member(arguments, key));
}

// Checks from cheap to costly: present and a string, not blank, absolute, and last an existing
// folder on disk. The returned path is trimmed but otherwise as the client wrote it.
std::expected<std::string, std::string> folder_arg(const json& arguments, std::string_view key) {
  const json* v = member(arguments, key);
  const std::string k(key);
  if (v == nullptr || !v->is_string()) return std::unexpected("`" + k + "` is required");
  const std::string path(path_parts::trim_white_space(v->get_ref<const std::string&>()));
  if (path.empty()) return std::unexpected("`" + k + "` is required");
  if (path.front() != '/') return std::unexpected("`" + k + "` must be an absolute path");
  struct stat st {};
  // stat follows symbolic links, so a link to a folder passes. A path that cannot be examined gets
  // the same message as one that is a plain file.
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return std::unexpected("not a folder: " + path);
  }
  return path;
}

// Units are steps of 1024 with one decimal: 1023 gives "1023 B" and 1536 gives "1.5 KB".
std::string size_text(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // The second condition stops at the last unit, so 5000 TB stays "5000.0 TB" instead of reading
  // past the table.
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  char out[64];
  std::snprintf(out, sizeof out, "%.1f %s", value, kUnits[unit]);
  return out;
}

std::string utc_text(std::uint64_t seconds) {
  using namespace std::chrono;
  const sys_seconds at{std::chrono::seconds(static_cast<std::int64_t>(seconds))};
  // Rounding down to the day leaves a time of day for hh_mm_ss to split. 90061 is one day and 3661
  // seconds, which gives 1970-01-02T01:01:01Z.
  const auto day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{at - day};
  char out[40];
  std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return out;
}

}  // namespace zelto_desktop_lib::mcp
