// The desktop application with the bridge test page in place of the front end, plus three
// harness commands: name the fixture, emit an event, write the page's report.
#include "harness_report.hpp"

#include <zelto_desktop_lib/entry.hpp>
#include <zelto_desktop_lib/shell/desktop.hpp>
#include <zelto_desktop_lib/shell/desktop_handlers.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zelto_desktop_lib::shell {
const AssetTable& test_page_assets();
}

namespace {

using namespace zelto_desktop_lib;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

void add_harness_commands(CommandTable& table, AppHandle& /*app*/) {
  // Where the fixture lies; the page grants the folder itself by listing it.
  table.add(task_command("test_fixture", [](Args&) -> Outcome {
    const std::filesystem::path folder = env("ZELTO_TEST_GRANT");
    const std::filesystem::path outside = env("ZELTO_TEST_OUTSIDE");
    Json j;
    j["folder"] = folder.string();
    j["outside"] = outside.string();
    j["outsideName"] = outside.filename().string();
    j["scanned"] = env("ZELTO_TEST_SCANNED");
    return reply(j);
  }));
  table.add(task_command("test_emit", [](Args& args) -> Outcome {
    auto n = args.req<Json>("n");
    if (!n) return std::unexpected(n.error());
    Json payload;
    payload["n"] = *n;
    args.app().emit("test-event", payload);
    return reply(nullptr);
  }));
  test_harness::add_report_command(table);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (auto code = helper(args)) std::_Exit(*code);
  shell::DesktopOptions options = desktop::options();
  options.assets = &shell::test_page_assets();
  options.extend = add_harness_commands;
  return shell::run_desktop(options);
}
