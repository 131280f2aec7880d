// The JSON-RPC layer, the catalogue and the tool helpers of the MCP server, without sockets.
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/mcp/catalogue.hpp"
#include "zelto_desktop_lib/mcp/response.hpp"
#include "zelto_desktop_lib/mcp/rpc.hpp"
#include "zelto_desktop_lib/mcp/server.hpp"
#include "zelto_desktop_lib/mcp/tools.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace mcp = zelto_desktop_lib::mcp;
using nlohmann::json;

// Builds a host from two small callbacks: open_session stores real sessions in the caller's map
// through add_session, while call_tool answers {"ok":true} to whatever reaches it. Both lambdas
// live on inside the returned host, so the map and the string behind `called` must outlive it. No
// tool runs here, so a reply of {"ok":true} shows that handle_message accepted the tool name
// before calling the host.
mcp::RpcHost fake_host(std::map<std::string, std::string>& sessions,
                       std::string* called = nullptr) {
  mcp::RpcHost host;
  host.open_session = [&sessions](const std::string& client) {
    return mcp::add_session(sessions, client);
  };
  // Joins name, arguments and client into one string, so that a single comparison checks all
  // three. With a null `called` the call is answered but not recorded.
  host.call_tool = [called](std::string_view name, const json& args, const std::string& client) {
    if (called) *called = std::string(name) + " " + args.dump() + " " + client;
    return json{{"ok", true}};
  };
  return host;
}

// Runs one message and keeps "no reply" apart from a reply: nullopt means handle_message returned
// nothing to send. A reply becomes compact text, so whole answers can be compared as strings, with
// their keys in alphabetical order.
std::optional<std::string> answer(const json& message, std::map<std::string, std::string>& sessions,
                                  const std::string& client = "curl") {
  auto r = mcp::handle_message(fake_host(sessions), message, client);
  if (!r) return std::nullopt;
  return mcp::compact(r->value);
}

TEST(McpRpc, AnswersByMethod) {
  std::map<std::string, std::string> sessions;
  // A null id counts as no id, so both rows get no reply. A method that is no string and a message
  // that is no object are met with silence too, even where an id is present. Tool names are
  // matched by case, which is why `Zelto_status` is refused, and a missing name is reported as an
  // empty one: nothing follows "unknown tool: ".
  const struct {
    const char* message;
    std::optional<std::string> reply;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":"abc","method":"ping"})",
       R"({"id":"abc","jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", std::nullopt},
      {R"({"jsonrpc":"2.0","method":"ping"})", std::nullopt},
      {R"({"jsonrpc":"2.0","id":1,"method":5})", std::nullopt},
      {R"([1,2])", std::nullopt},
      {R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})",
       R"({"error":{"code":-32601,"message":"method not found: resources/list"},"id":1,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{}})",
       R"({"error":{"code":-32602,"message":"unknown tool: "},"id":2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"Zelto_status"}})",
       R"({"error":{"code":-32602,"message":"unknown tool: Zelto_status"},"id":2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"history"}})",
       R"({"id":3,"jsonrpc":"2.0","result":{"ok":true}})"},
  };
  // Compares optionals, so a row that expects nullopt fails as soon as any text comes back.
  for (const auto& c : cases) {
    EXPECT_EQ(answer(json::parse(c.message), sessions), c.reply) << c.message;
  }
}

// The first message has no `arguments` member, and the host must still receive `{}`; a null would
// be recorded as "zelto_status null cli". The message also lacks `jsonrpc`, which does not stop it
// from being carried out.
TEST(McpRpc, ToolCallsWithoutArgumentsGetAnEmptyObject) {
  std::map<std::string, std::string> sessions;
  std::string called;
  (void)mcp::handle_message(
      fake_host(sessions, &called),
      json::parse(R"({"id":1,"method":"tools/call","params":{"name":"zelto_status"}})"), "cli");
  EXPECT_EQ(called, "zelto_status {} cli");
  // A notification is never carried out.
  called.clear();
  (void)mcp::handle_message(
      fake_host(sessions, &called),
      json::parse(R"({"method":"tools/call","params":{"name":"zelto_status"}})"), "cli");
  // The string was cleared before the second message, so it can be empty here only if call_tool
  // was not reached.
  EXPECT_EQ(called, "");
}

// Covers what initialize settles: the protocol version, the client's name and a new session. A
// version the server knows is echoed; an unknown one such as 2031-01-01, or one that is no string,
// gives 2025-11-25.
TEST(McpRpc, InitializeVersionsClientsAndSessions) {
  std::map<std::string, std::string> sessions;
  // The client's name is the title if there is one, else the name, else the client passed in with
  // the message. A title of the wrong type does not fall back to the name: title 5 beside name "a"
  // gives "transport". Names are cut to 60 characters, so 70 times x leaves 60.
  const struct {
    std::string params;
    const char* version;
    std::string client;
  } cases[] = {
      {R"({"protocolVersion":"2024-11-05","clientInfo":{"name":"a","title":"Claude Code"}})",
       "2024-11-05", "Claude Code"},
      {R"({"protocolVersion":"2025-06-18","clientInfo":{"name":"a","title":5}})", "2025-06-18",
       "transport"},
      {R"({"protocolVersion":"2031-01-01","clientInfo":{"name":"vscode"}})", "2025-11-25",
       "vscode"},
      {R"({"protocolVersion":7})", "2025-11-25", "transport"},
      {R"(null)", "2025-11-25", "transport"},
      {R"({"clientInfo":{"title":")" + std::string(70, 'x') + R"("}})", "2025-11-25",
       std::string(60, 'x')},
  };
  for (const auto& c : cases) {
    // Leaves each row with just the session it opens itself.
    sessions.clear();
    const auto message = json{
        {"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", json::parse(c.params)}};
    auto r = mcp::handle_message(fake_host(sessions), message, "transport");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value["result"]["protocolVersion"], c.version) << c.params;
    // Has to stop the test on failure, because the next lines dereference the session.
    ASSERT_TRUE(r->session);
    EXPECT_EQ(r->session->size(), 32u);
    // The identifier handed to the client is the key of the map, and the stored value is the
    // client's name; at() throws if the session was not stored under it.
    EXPECT_EQ(sessions.at(*r->session), c.client) << c.params;
  }
  // The last row left one session behind, so these 40 make 41 openings in all, and the map may
  // keep no more than 32. The messages carry no params, which is enough to open a session.
  for (int i = 0; i < 40; ++i) {
    (void)mcp::handle_message(fake_host(sessions), json::parse(R"({"id":1,"method":"initialize"})"),
                              "c");
  }
  EXPECT_EQ(sessions.size(), 32u);
}

// The limit counts characters, not bytes. This one takes three bytes in UTF-8, so 70 of them are
// 210 bytes and the first 60 are 180; a cut at 60 bytes would leave only 20. Shorter and empty
// texts come back unchanged.
TEST(McpRpc, ClientNamesAreCutByCharacters) {
  std::string korean;
  for (int i = 0; i < 70; ++i) korean += "한";
  EXPECT_EQ(mcp::first_chars(korean, 60).size(), 60u * 3);
  EXPECT_EQ(mcp::first_chars("abc", 60), "abc");
  EXPECT_EQ(mcp::first_chars("", 3), "");
}

// Pins the list that clients see, texts included, so a change of wording or order in the catalogue
// has to be made here as well. The fixed indexes below rely on the order of kToolNames.
TEST(McpCatalogue, ToolsInOrderWithTheirTexts) {
  const json tools = mcp::tool_list();
  ASSERT_EQ(tools.size(), 8u);
  for (std::size_t i = 0; i < tools.size(); ++i) {
    EXPECT_EQ(tools[i]["name"], mcp::kToolNames[i]);
    // The five members are annotations, description, inputSchema, name and title; a member added
    // to or lost from any tool shows up here.
    EXPECT_EQ(tools[i].size(), 5u);
  }
  EXPECT_EQ(
      mcp::compact(tools[0]),
      R"({"annotations":{"openWorldHint":false,"readOnlyHint":true},"description":"Zelto's version, drives, the folder currently open in Zelto and the saved scans that find_folders searches.","inputSchema":{"properties":{},"type":"object"},"name":"zelto_status","title":"Zelto status"})");
  EXPECT_EQ(
      mcp::compact(tools[3]),
      R"({"annotations":{"openWorldHint":false,"readOnlyHint":true},"description":"Direct entries of a folder (folders first): name, kind (image, video, audio, text, subtitle, other), size and modified time. Metadata only.","inputSchema":{"properties":{"limit":{"description":"Default 300.","maximum":1000,"minimum":1,"type":"integer"},"path":{"type":"string"}},"required":["path"],"type":"object"},"name":"list_folder","title":"List a folder"})");
  EXPECT_EQ(
      mcp::compact(tools[6]["inputSchema"]),
      R"({"properties":{"limit":{"description":"Default 20.","maximum":50,"minimum":1,"type":"integer"}},"type":"object"})");
  EXPECT_EQ(
      mcp::compact(tools[5]["annotations"]),
      R"({"destructiveHint":false,"idempotentHint":false,"openWorldHint":false,"readOnlyHint":false})");
  // Differs from the annotations at index 5 only in idempotentHint, which tells a client that
  // repeating the call with the same arguments changes nothing further.
  EXPECT_EQ(
      mcp::compact(tools[7]["annotations"]),
      R"({"destructiveHint":false,"idempotentHint":true,"openWorldHint":false,"readOnlyHint":false})");
  EXPECT_EQ(tools[1]["inputSchema"]["properties"]["path"]["description"],
            "Absolute folder path, e.g. /home/me/Downloads");
  // Fixes the length of the text in bytes, so an edit that makes it longer or shorter must change
  // this number too.
  EXPECT_EQ(mcp::instructions().size(), 1276u);
}

// The tools at index 4 and 5 must take the same plan, so that one written for the first can be
// handed to the second unchanged. Both have to equal plan_schema().
TEST(McpCatalogue, PlanSchema) {
  const json tools = mcp::tool_list();
  EXPECT_EQ(tools[4]["inputSchema"], tools[5]["inputSchema"]);
  EXPECT_EQ(tools[4]["inputSchema"], mcp::plan_schema());
  const json& plan = tools[4]["inputSchema"];
  EXPECT_EQ(mcp::compact(plan["required"]), R"(["root","summary","ops"])");
  const json& ops = plan["properties"]["ops"];
  EXPECT_FALSE(ops.contains("description"));
  // A plan holds 1 to 200 operations, so an empty list does not fit the schema.
  EXPECT_EQ(ops["minItems"], 1);
  EXPECT_EQ(ops["maxItems"], 200);
  const json& op = ops["items"];
  // Only `op` and `src` are demanded of each operation; `mode`, for one, may be left out.
  EXPECT_EQ(mcp::compact(op["required"]), R"(["op","src"])");
  EXPECT_EQ(mcp::compact(op["properties"]["op"]),
            R"({"enum":["relocate","rename"],"type":"string"})");
  // The order of the modes counts as well, since the array is compared as text.
  EXPECT_EQ(mcp::compact(op["properties"]["mode"]["enum"]),
            R"(["move","move_and_link","link_only","copy_verify","copy_verify_and_link"])");
}

TEST(McpTools, SizeAndTimeTexts) {
  const std::pair<std::uint64_t, const char*> sizes[] = {
      {0, "0 B"},
      {512, "512 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {1572864, "1.5 MB"},
      {1099511627776ull, "1.0 TB"},
      {2251799813685248ull, "2048.0 TB"},
  };
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(mcp::size_text(bytes), text) << bytes;
  // Seconds since 1970, written in UTC with padded fields, as in 09:05:00. The rows take in the
  // epoch itself, the leap day of 2000 (a century year that has one because 400 divides it) and
  // the last second with a four-digit year.
  const std::pair<std::uint64_t, const char*> times[] = {
      {0, "1970-01-01T00:00:00Z"},
      {1741338300, "2025-03-07T09:05:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {253402300799ull, "9999-12-31T23:59:59Z"},
  };
  for (const auto& [at, text] : times) EXPECT_EQ(mcp::utc_text(at), text) << at;
}

TEST(McpTools, ArgumentsAndDetails) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("mcp-args-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "sub");
  // The unnamed stream is destroyed at the end of the statement, so the byte is on disk before
  // folder_arg looks at the file.
  std::ofstream(dir / "file.txt") << "x";
  std::filesystem::create_directory_symlink(dir / "sub", dir / "link");
  const std::string d = dir.string();
  // White space around the path is dropped, the tab and the wide space U+3000 included. A link to
  // a folder is accepted and returned as given, not resolved. An empty path, one of the wrong type
  // and arguments that are no object share one message, and so do a plain file and a missing path.
  const struct {
    json args;
    std::string expected;  // the path, or the message
  } cases[] = {
      {{{"path", " \t" + d + "\u3000"}}, d},
      {{{"path", d + "/link"}}, d + "/link"},
      {{{"path", "tmp"}}, "`path` must be an absolute path"},
      {{{"path", ""}}, "`path` is required"},
      {{{"path", "   "}}, "`path` is required"},
      {{{"path", 5}}, "`path` is required"},
      {json::object(), "`path` is required"},
      {json::array(), "`path` is required"},
      {{{"path", d + "/file.txt"}}, "not a folder: " + d + "/file.txt"},
      {{{"path", d + "/missing"}}, "not a folder: " + d + "/missing"},
  };
  for (const auto& c : cases) {
    auto got = mcp::folder_arg(c.args, "path");
    // Path and error message are both strings, so one column of the table serves for either
    // outcome.
    EXPECT_EQ(got ? *got : got.error(), c.expected) << c.args.dump();
  }
  std::filesystem::remove_all(dir);

  // Only an integer of zero or more counts. 20.0 parses as a floating-point number and is refused
  // although it is whole, and so is "10" as a string. Zero passes through as 0, not as an absent
  // value: the schema's minimum of 1 is not applied here.
  const std::pair<const char*, std::optional<std::uint64_t>> counts[] = {
      {R"({"limit":5})", 5},
      {R"({"limit":0})", 0},
      {R"({"limit":-5})", std::nullopt},
      {R"({"limit":20.0})", std::nullopt},
      {R"({"limit":"10"})", std::nullopt},
      {R"({})", std::nullopt}};
  for (const auto& [args, want] : counts)
    EXPECT_EQ(mcp::count_arg(json::parse(args), "limit"), want) << args;

  const std::string long_error(200, 'e');
  std::string korean;
  for (int i = 0; i < 160; ++i) korean += "가";
  // An error is kept up to 160 characters: 200 letters are cut to 160, while 160 Korean characters
  // stay whole although they take 480 bytes.
  EXPECT_EQ(mcp::activity_detail("list_folder", {}, std::unexpected(long_error)),
            std::string(160, 'e'));
  EXPECT_EQ(mcp::activity_detail("list_folder", {}, std::unexpected(korean)), korean);
  EXPECT_EQ(mcp::activity_detail("find_folders", {{"name", "x"}}, json::object()), "");
  // The identifier is shown as the caller sent it, with its spaces.
  EXPECT_EQ(mcp::activity_detail("undo_plan", {{"plan_id", " pln_1 "}}, json::object()), " pln_1 ");
  // For scan_folder the detail comes from `path` alone; a path that is no string gives an empty
  // detail, and `root` is not used in its place.
  EXPECT_EQ(mcp::activity_detail("scan_folder", {{"path", 5}, {"root", "/r"}}, json::object()), "");
  // For run_plan the detail is made from the result, not from the arguments: the number done, then
  // the summary.
  EXPECT_EQ(
      mcp::activity_detail("run_plan", {{"root", "/r"}}, json{{"done", 3}, {"summary", "tidy"}}),
      "3 · tidy");
  // A negative count is shown as 0 and a missing summary as empty text, so the separator stays.
  EXPECT_EQ(mcp::activity_detail("run_plan", {}, json{{"done", -1}}), "0 · ");

  // A successful result is sent twice: as text indented by two spaces, and as structuredContent.
  // Characters outside ASCII stay as they are in both. An error has only its text, with isError
  // set and no structuredContent.
  const json ok = mcp::tool_result(json{{"b", 1}, {"a", "한"}});
  EXPECT_EQ(
      mcp::compact(ok),
      R"({"content":[{"text":"{\n  \"a\": \"한\",\n  \"b\": 1\n}","type":"text"}],"isError":false,"structuredContent":{"a":"한","b":1}})");
  EXPECT_EQ(mcp::compact(mcp::tool_result(std::unexpected(std::string("no")))),
            R"({"content":[{"text":"no","type":"text"}],"isError":true})");
}

// Failed calls are logged and emitted like others, which lets the test do without a real plan: all
// 41 calls stop at the missing plan_id. The log then holds 40 entries, while the sink has received
// 41 events.
TEST(McpTools, TheLogKeepsTheNewest40AndEveryCallIsTold) {
  auto state =
      std::make_shared<zelto_desktop_lib::AppState>(std::filesystem::temp_directory_path());
  // Keeps each event as its name, a space and the payload's text. The mutex guards the vector
  // should emit be called from several threads.
  struct Recorder final : zelto_desktop_lib::EventSink {
    std::mutex mu;
    std::vector<std::string> seen;
    void emit(std::string_view event, const nlohmann::ordered_json& payload) override {
      std::lock_guard lock(mu);
      seen.push_back(std::string(event) + " " + payload.dump());
    }
  };
  auto events = std::make_shared<Recorder>();
  mcp::Context ctx{state, std::make_shared<mcp::Server>(), nullptr, events};
  for (int i = 0; i < 41; ++i) {
    (void)mcp::call_tool(ctx, "undo_plan", json{{"path", std::to_string(i)}}, "client");
  }
  const auto log = ctx.server->newest_first();
  ASSERT_EQ(log.size(), 40u);
  EXPECT_EQ(log.front().detail, "`plan_id` is required");
  EXPECT_FALSE(log.front().ok);
  EXPECT_EQ(log.front().client, "client");
  ASSERT_EQ(events->seen.size(), 41u);
  // The time after "at" differs from run to run, so only the text before and after it is compared.
  // The tail also fixes the order of the keys, which ordered_json keeps as they were inserted.
  EXPECT_TRUE(events->seen.back().starts_with(R"(mcp-activity {"at":)")) << events->seen.back();
  EXPECT_TRUE(events->seen.back().ends_with(
      R"(,"client":"client","tool":"undo_plan","ok":false,"detail":"`plan_id` is required"})"));
}

}  // namespace
