// The harness command test pages end with: test_report writes the page's findings, pretty,
// to the file named by ZELTO_TEST_REPORT.
#pragma once

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/record.hpp>
#include <zelto_desktop_lib/core/dispatch.hpp>

#include <cstdlib>

namespace zelto_desktop_lib::test_harness {

inline void add_report_command(CommandTable& table) {
  table.add(task_command("test_report", [](Args& args) -> Outcome {
    auto results = args.req<Json>("results");
    if (!results) return std::unexpected(results.error());
    const char* path = std::getenv("ZELTO_TEST_REPORT");
    const auto text = zelto_base::record::pretty(*results);
    if (path == nullptr || !zelto_base::atomic_file::write(path, text)) {
      return fail(ApiError::generic("cannot write the report"));
    }
    return reply(nullptr);
  }));
}

}  // namespace zelto_desktop_lib::test_harness
