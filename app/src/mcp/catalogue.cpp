/*
 * Builds the texts and JSON records that describe the tools to an MCP client. Small helpers each
 * make one piece of a schema, and plan_schema and tool_list put these together into full tool
 * records. preview_plan and run_plan take the same schema, so the arguments that were checked can
 * be sent on unchanged. The code only describes the tools: it neither runs them nor checks a call
 * against its schema.
 */
#include "zelto_desktop_lib/mcp/catalogue.hpp"

#include <algorithm>

namespace zelto_desktop_lib::mcp {

using nlohmann::json;

namespace {

// Read by the client as guidance, and it refers to tools and modes by name, so a renamed tool or
// mode must be changed here too. Neighbouring literals are joined without a gap, so each piece
// needs its own space at the break.
constexpr std::string_view kInstructions =
    "Zelto organizes folders on this PC by content category (work, game, dev, music, movie, "
    "video, photo, cad, utility, system). Workflow: 1) scan_folder to see what a folder holds "
    "(categories, biggest folders, subfolders); 2) list_folder to look inside a folder; 3) build "
    "a plan of relocate/rename ops and check it with preview_plan; 4) run_plan with a short "
    "`summary` of the user's request. Every run is recorded in Zelto's work history (작업 기록) "
    "with this summary and can be reverted with undo_plan. Zelto never deletes files: it only "
    "moves, links and renames. Prefer mode `move_and_link` when programs may still use the old "
    "path. Paths are absolute paths of this Linux computer, such as /home/me/Downloads or a "
    "disk mounted under /media/me/. Sources must be inside `root`; destinations "
    "inside `root` or on a local drive. To locate a folder by name (\"where is my Backrooms "
    "movie?\") call find_folders first: it searches every scan Zelto has saved without reading "
    "the disk. If it finds nothing, the folder may be on a drive Zelto has not read: "
    "zelto_status lists the drives and the saved scans; scan_folder a local drive root (names "
    "and sizes only, can take minutes) and call find_folders again. To see what a found folder "
    "holds (movie, video, ...), scan_folder that folder.";

// nlohmann's braces make an object when every element is a pair that starts with a string, and an
// array otherwise. Here the one pair gives {"type": "string"} for typed("string").
json typed(std::string_view type) {
  return json{{"type", type}};
}

json described(std::string_view type, std::string_view description) {
  return json{{"type", type}, {"description", description}};
}

// Both limits are inclusive. The schema has no default key, so a default value is told to the
// client only through the description.
json bounded(std::string_view description, int minimum, int maximum) {
  json p = described("integer", description);
  p["minimum"] = minimum;
  p["maximum"] = maximum;
  return p;
}

// `properties` must be a JSON object, which may be empty. A property not named in `required` is
// optional for the client.
json object_schema(json properties, std::initializer_list<std::string_view> required = {}) {
  json s{{"type", "object"}, {"properties", std::move(properties)}};
  // The key is left out when nothing is required, since older JSON Schema drafts do not accept an
  // empty list there.
  if (required.size() != 0) {
    s["required"] = json::array();
    for (auto name : required) s["required"].push_back(name);
  }
  return s;
}

// The destructive and idempotent hints are left out because MCP gives them a meaning only for
// tools that change something.
json read_only() {
  return json{{"readOnlyHint", true}, {"openWorldHint", false}};
}

// `idempotent` tells the client whether repeating a call with the same arguments has no further
// effect. These are hints for the client and enforce nothing.
json changing(bool idempotent) {
  return json{{"readOnlyHint", false},
              {"destructiveHint", false},
              {"idempotentHint", idempotent},
              {"openWorldHint", false}};
}

// The keys are spelled as MCP defines them, inputSchema included, so they cannot be renamed
// freely.
json tool(std::string_view name, std::string_view title, std::string_view description, json schema,
          json annotations) {
  return json{{"name", name},
              {"title", title},
              {"description", description},
              {"inputSchema", std::move(schema)},
              {"annotations", std::move(annotations)}};
}

json operation_schema() {
  json op = typed("string");
  // Two plain strings in braces make an array, not a name with its value, because neither element
  // is itself a pair.
  op["enum"] = {"relocate", "rename"};
  json mode = described(
      "string",
      "relocate only. move: move it. move_and_link: move and leave a link at the old path. "
      "link_only: keep it and create a link at dst. copy_verify(_and_link): copy, verify "
      "(BLAKE3), then keep the original in Zelto's holding area.");
  mode["enum"] = {"move", "move_and_link", "link_only", "copy_verify", "copy_verify_and_link"};
  // Only `op` and `src` apply to both kinds of step and are required. Which of `dst` and
  // `new_name` goes with which kind is said in the descriptions, not by the schema.
  return object_schema(
      json{{"op", std::move(op)},
           {"mode", std::move(mode)},
           {"src", described("string", "Absolute path of the file or folder.")},
           {"dst",
            described("string", "relocate: absolute destination path including the final name.")},
           {"new_name",
            described("string", "rename: the new file or folder name only (no slashes).")}},
      {"op", "src"});
}

}  // namespace

// An exact match, upper and lower case included. A tool added to tool_list is known here only once
// its name is in kToolNames as well.
bool is_tool(std::string_view name) {
  return std::find(kToolNames.begin(), kToolNames.end(), name) != kToolNames.end();
}

std::string_view instructions() {
  return kInstructions;
}

// A plan carries 1 to 200 steps, so an empty one does not fit the schema. All three properties are
// required, which means that a preview needs a summary too.
json plan_schema() {
  json ops = typed("array");
  ops["minItems"] = 1;
  ops["maxItems"] = 200;
  ops["items"] = operation_schema();
  return object_schema(
      json{{"root", described("string",
                              "The folder being organized (absolute path). Every op "
                              "source must be inside it.")},
           {"summary", described("string",
                                 "One sentence describing the user's request. Shown "
                                 "in Zelto's work history.")},
           {"ops", std::move(ops)}},
      {"root", "summary", "ops"});
}

json tool_list() {
  // Starts as an explicit array, and the tools appear to the client in the order they are added.
  // The list is built anew on each call.
  json tools = json::array();
  // A tool without arguments still needs an object as its properties; a default-made json value
  // would be null.
  tools.push_back(tool("zelto_status", "Zelto status",
                       "Zelto's version, drives, the folder currently open in Zelto and the "
                       "saved scans that find_folders searches.",
                       object_schema(json::object()), read_only()));
  // The description is where a client learns how a long read goes: a reply with the status
  // "reading" is not the result, and the same call has to be repeated. If the replies change, this
  // text must change with them.
  tools.push_back(tool(
      "scan_folder", "Scan a folder",
      "Summarize a folder by content category: total size, categories with their biggest "
      "folders, mixed folders and direct subfolders. Uses Zelto's saved result when fresh; "
      "refresh=true reads the disk again (names and sizes only, never file contents). Reading a "
      "large drive takes minutes: then the reply is {\"status\": \"reading\"} with progress and "
      "Zelto keeps reading; call scan_folder with the same path again (about every 30 s) until "
      "the summary comes back. Network drives (NAS, shared folders) are never read on request: "
      "only the result the user made in Zelto is used.",
      object_schema(
          json{{"path", described("string", "Absolute folder path, e.g. /home/me/Downloads")},
               {"refresh",
                described("boolean", "Read the disk again instead of using the saved result.")}},
          {"path"}),
      read_only()));
  // Here `limit` runs from 1 to 100 with 20 as the stated default; the limits of list_folder and
  // history differ, so each tool sets its own bounds.
  tools.push_back(tool(
      "find_folders", "Find folders by name",
      "Find folders whose name contains `name` in every scan Zelto has saved (no disk read). "
      "Ignores case, spaces, dots, dashes and underscores, so \"back room\" matches "
      "\"Backrooms.2025.1080p\". Exact names first, then by size. Each hit has its size, file "
      "count and file kinds (video, subtitle, audio, image, ...) so you can tell a movie folder "
      "from others. `files` lists matching file names too (a movie may be a single file). Names "
      "are known down to about 5 levels below each saved scan's root. `searched` lists the saved "
      "scans that were searched: folders on drives not listed there were not searched (see "
      "zelto_status, then scan_folder that drive).",
      object_schema(json{{"name", described("string", "Part of the folder name, e.g. backroom")},
                         {"limit", bounded("Default 20.", 1, 100)}},
                    {"name"}),
      read_only()));
  tools.push_back(tool(
      "list_folder", "List a folder",
      "Direct entries of a folder (folders first): name, kind (image, video, "
      "audio, text, subtitle, other), size and modified time. Metadata only.",
      object_schema(json{{"path", typed("string")}, {"limit", bounded("Default 300.", 1, 1000)}},
                    {"path"}),
      read_only()));
  // Marked read-only although it takes a full plan, as it only reports sizes and issues. That lets
  // a client treat it differently from run_plan, which has the same arguments.
  tools.push_back(tool("preview_plan", "Preview a plan",
                       "Check a plan without touching the disk: per-op sizes and blocking issues "
                       "(missing source, existing destination, protected path, cloud folder, "
                       "invalid name, not enough space, links unsupported).",
                       plan_schema(), read_only()));
  // Not idempotent: the first run moves or renames the sources, so the same plan sent again meets
  // a different disk.
  tools.push_back(tool("run_plan", "Run a plan",
                       "Run a checked plan (relocate/rename ops). Recorded in Zelto's work "
                       "history with your summary; revert it with undo_plan. Refused when "
                       "preview_plan reports issues. Zelto never deletes anything.",
                       plan_schema(), changing(false)));
  // With no required names passed, the schema has no `required` key and a call without arguments
  // fits it.
  tools.push_back(tool("history", "Work history",
                       "Recent plans from Zelto's work history (작업 기록): when, how many ops, "
                       "the first op, who requested it (screen or MCP client), the summary and "
                       "whether it can still be undone.",
                       object_schema(json{{"limit", bounded("Default 20.", 1, 50)}}), read_only()));
  // Announced as idempotent, unlike run_plan: the call names one plan by its id, and repeating it
  // is declared to have no further effect.
  tools.push_back(tool("undo_plan", "Undo a plan",
                       "Revert every op of a plan from the work history (moves things back, "
                       "removes links it created).",
                       object_schema(json{{"plan_id", typed("string")}}, {"plan_id"}),
                       changing(true)));
  return tools;
}

}  // namespace zelto_desktop_lib::mcp
