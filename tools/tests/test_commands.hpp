// Commands that exist only in test builds, to exercise the dispatcher itself.
#pragma once

#include <zelto_desktop_lib/core/dispatch.hpp>

namespace zelto_invoke::testing {

// Adds: echo_types (task), api_fail (task), panic_task (task), panic_blocking (blocking),
// sleep_blocking (blocking), count_inline (inline), ping_event (task, emits "test-event").
void add_test_commands(zelto_desktop_lib::CommandTable& table);

}  // namespace zelto_invoke::testing
