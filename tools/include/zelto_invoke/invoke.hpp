// zelto-invoke: runs commands of the real table and dispatcher without a window.
//
//   zelto-invoke [--data-dir D] [--events] COMMAND 'JSON'   one call; exit 0 reply, 1 error record,
//                                                           2 refused by the dispatch
//   zelto-invoke --list                                     each command and its run mode
//   zelto-invoke [--data-dir D] --session                   request lines on stdin, answers and
//                                                           events as JSON lines on stdout
//   zelto-invoke --help | -h                                the usage, exit 0
#pragma once

#include <zelto_desktop_lib/core/dispatch.hpp>

#include <functional>
#include <iosfwd>
#include <memory>

namespace zelto_invoke {

// Builds the application for one invocation, after the data directory is chosen.
struct Application {
  zelto_desktop_lib::CommandTable table;
  std::shared_ptr<zelto_desktop_lib::AppHandle> app;
};
using ApplicationFactory = std::function<Application()>;

// The default factory: the real command table and shared state.
Application real_application();

int main(int argc, char** argv, const ApplicationFactory& factory);

// One session over the given streams; returns when input ends and every call is answered.
int run_session(zelto_desktop_lib::Dispatcher& dispatcher, std::istream& in, std::ostream& out,
                const std::function<void(std::function<void(std::string_view)>)>& attach_events);

}  // namespace zelto_invoke
