// The desktop application with the real front end and one more script, named by
// ZELTO_DRIVER_JS, loaded into its page: the script walks a screen and asks the test
// (through the steps file) for the real clicks and keys it needs. Harness commands:
// test_fixture (the fake service's address and the fixture folder), test_step (appends one step line) and
// test_report (writes the script's findings).
#include "harness_report.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/record.hpp>
#include <zelto_desktop_lib/entry.hpp>
#include <zelto_desktop_lib/shell/desktop.hpp>
#include <zelto_desktop_lib/shell/desktop_handlers.hpp>

#include <brotli/encode.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace zelto_desktop_lib;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

std::vector<std::uint8_t> compress(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 64);
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// The embedded front end with the driver script added to its page.
struct DriverAssets {
  std::vector<std::uint8_t> page;
  std::vector<std::uint8_t> script;
  std::vector<shell::EmbeddedAsset> entries;
  shell::AssetTable table;
};

const shell::AssetTable* driver_assets() {
  static DriverAssets d;
  const shell::AssetTable& real = shell::embedded_assets();
  const auto* index = real.find("/index.html");
  if (index == nullptr) return &real;
  auto html = shell::asset_bytes(*index);
  auto js = zelto_base::file_read::whole(env("ZELTO_DRIVER_JS"), 16 << 20);
  if (!html || !js) return &real;
  std::string text(html->begin(), html->end());
  const auto at = text.rfind("</body>");
  text.insert(at == std::string::npos ? text.size() : at,
              "<script type=\"module\" src=\"/zelto-driver.js\"></script>");
  d.page = compress(text);
  d.script = compress(*js);
  for (const auto& a : real.assets) {
    d.entries.push_back(a.key == "/index.html" ? shell::EmbeddedAsset{a.key, d.page, a.csp_hashes}
                                               : a);
  }
  d.entries.push_back(shell::EmbeddedAsset{"/zelto-driver.js", d.script, {}});
  std::sort(d.entries.begin(), d.entries.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });
  d.table = shell::AssetTable{d.entries, real.global_csp_hashes};
  return &d.table;
}

void add_harness_commands(CommandTable& table, AppHandle& /*app*/) {
  table.add(task_command("test_fixture", [](Args&) -> Outcome {
    Json j;
    j["service"] = env("ZELTO_TEST_SERVICE");
    j["folder"] = env("ZELTO_TEST_FOLDER");
    return reply(j);
  }));
  table.add(task_command("test_step", [](Args& args) -> Outcome {
    auto step = args.req<Json>("step");
    if (!step) return std::unexpected(step.error());
    static std::mutex lock;
    std::lock_guard hold(lock);
    std::ofstream out(env("ZELTO_TEST_STEPS"), std::ios::app);
    out << zelto_base::record::compact(*step) << "\n";
    return reply(nullptr);
  }));
  test_harness::add_report_command(table);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (auto code = helper(args)) std::_Exit(*code);
  shell::DesktopOptions options = desktop::options();
  options.assets = driver_assets();
  options.extend = add_harness_commands;
  return shell::run_desktop(options);
}
