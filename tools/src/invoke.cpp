/*
 * Parses the command line, builds the application through the factory and sends commands to its
 * dispatcher, either one from the arguments or a stream of them from stdin. Answers arrive through
 * a ReplyChannel callback that may run on another thread, so one_shot waits for its single answer
 * and run_session counts the calls still open. Events take a separate path through LineEventSink,
 * to stderr for a single call and among the answer lines in a session. The process ends without
 * destructors, so output is flushed by hand first.
 */
#include "zelto_invoke/invoke.hpp"

#include <zelto_base/base64.hpp>
#include <zelto_base/json.hpp>
#include <zelto_base/record.hpp>
#include <zelto_desktop_lib/application.hpp>
#include <zelto_desktop_lib/core/app_state.hpp>
#include <zelto_desktop_lib/core/commands.hpp>
#include <zelto_desktop_lib/records/decoders.hpp>
#include <zelto_desktop_lib/watch/disk_watch.hpp>

#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>

namespace zelto_invoke {

using zelto_desktop_lib::Answer;
using zelto_desktop_lib::CommandCall;
using zelto_desktop_lib::Dispatcher;
using zelto_desktop_lib::Json;
using zelto_desktop_lib::ReplyChannel;

namespace {

using Clock = std::chrono::steady_clock;

// Writes each event as one JSON line through `write`.
class LineEventSink final : public zelto_desktop_lib::EventSink {
 public:
  // The sink takes no lock of its own; in a session `write` is run_session's write_line, which
  // does.
  LineEventSink(Clock::time_point start, std::function<void(std::string_view)> write)
      : start_(start), write_(std::move(write)) {}
  void emit(std::string_view event, const Json& payload) override {
    Json line;
    line["event"] = std::string(event);
    line["payload"] = payload;
    // Time since main noted its start, by a steady clock that changes to the system time do not
    // move.
    line["ms"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
    write_(zelto_base::record::compact(line));
  }

 private:
  Clock::time_point start_;
  std::function<void(std::string_view)> write_;
};

// Counts calls in flight so the tool can wait for the last answer.
class Pending {
 public:
  void add() {
    std::lock_guard lock(mu_);
    ++count_;
  }
  void done() {
    std::lock_guard lock(mu_);
    // Notified under the lock, so wait() cannot return and let its caller destroy this object
    // while notify_all is still running.
    if (--count_ == 0) cv_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mu_);
    // With no calls made the count is already 0 and this returns at once.
    cv_.wait(lock, [&] { return count_ == 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int count_ = 0;
};

constexpr const char* kUsage =
    "usage: zelto-invoke [--data-dir D] [--events] COMMAND 'JSON'\n"
    "       zelto-invoke --list\n"
    "       zelto-invoke [--data-dir D] --session [--watch]\n"
    "       zelto-invoke --decode TYPE < JSON\n";

// Asked for (--help): on stdout, exit 0; a wrong invocation: on stderr, exit 2.
int usage(bool asked = false) {
  std::fputs(kUsage, asked ? stdout : stderr);
  return asked ? 0 : 2;
}

// Reads one record of `type` from stdin and prints it re-encoded, or the reader's error.
int decode_record(const std::string& type) {
  const auto decoders = zelto_desktop_lib::record_decoders();
  const auto it = decoders.find(type);
  if (it == decoders.end()) {
    std::fprintf(stderr, "zelto-invoke: no record type %s\n", type.c_str());
    return 2;
  }
  const std::string text{std::istreambuf_iterator<char>(std::cin),
                         std::istreambuf_iterator<char>()};
  const auto result = it->second(text);
  // The record and the reader's error both go to stdout; the exit code, 0 or 1, tells them apart.
  std::puts(result ? result->c_str() : result.error().c_str());
  return result ? 0 : 1;
}

int one_shot(Dispatcher& dispatcher, const std::string& name, const std::string& args_text) {
  auto args = zelto_base::json::parse(args_text);
  if (!args) {
    std::fprintf(stderr, "zelto-invoke: the arguments are not JSON: %s\n",
                 args.error().message.c_str());
    return 2;
  }
  std::mutex mu;
  std::condition_variable cv;
  std::optional<Answer> answer;
  auto reply = std::make_shared<ReplyChannel>([&](Answer a) {
    std::lock_guard lock(mu);
    answer = std::move(a);
    cv.notify_all();
  });
  dispatcher.dispatch(CommandCall{name, std::move(*args), reply});
  // Locked only after dispatch returns: an answer given on this thread during dispatch would
  // otherwise block on mu. The predicate below covers an answer that is already in.
  std::unique_lock lock(mu);
  cv.wait(lock, [&] { return answer.has_value(); });
  const Answer done = *std::move(answer);
  switch (done.kind) {
    case Answer::Kind::reply:
      std::fwrite(done.text.data(), 1, done.text.size(), stdout);
      std::fputc('\n', stdout);
      return 0;
    case Answer::Kind::bytes:
      // Written raw and without a newline, so redirected output holds exactly the bytes of the
      // answer.
      std::fwrite(done.bytes.data(), 1, done.bytes.size(), stdout);
      return 0;
    case Answer::Kind::api_error:
      std::puts(zelto_base::record::compact(done.error.to_json()).c_str());
      return 1;
    case Answer::Kind::dispatch_failure:
      std::puts(done.text.c_str());
      return 2;
  }
  return 2;
}

}  // namespace

int run_session(Dispatcher& dispatcher, std::istream& in, std::ostream& out,
                const std::function<void(std::function<void(std::string_view)>)>& attach_events) {
  // Answers and events can come from different threads; the lock keeps their lines whole.
  std::mutex out_mu;
  auto write_line = [&](std::string_view line) {
    std::lock_guard lock(out_mu);
    out << line << '\n';
    out.flush();
  };
  // Attached before the first request is read, so events from the first call are not missed.
  attach_events(write_line);
  Pending pending;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto request = zelto_base::json::parse(line);
    // Read before the request is checked, so an error line can still carry the caller's id:
    // {"id":7} is answered with id 7 and the error. It stays null when the line has no id or is
    // not JSON.
    Json id = nullptr;
    if (request && request->is_object()) {
      if (const auto* idn = request->find("id")) (void)zelto_base::record::read_value(*idn, id);
    }
    const zelto_base::json::Node* cmd =
        request && request->is_object() ? request->find("cmd") : nullptr;
    if (!request || cmd == nullptr || cmd->kind != zelto_base::json::Kind::string) {
      Json e;
      e["id"] = id;
      e["error"] = request ? "a request line needs \"cmd\" as a string" : request.error().message;
      write_line(zelto_base::record::compact(e));
      continue;
    }
    zelto_base::json::Node args;
    args.kind = zelto_base::json::Kind::object;
    if (auto a = request->take("args")) args = std::move(*a);
    // Counted before dispatch, because the answer may come before dispatch returns; counted later,
    // done() could take the count below zero.
    pending.add();
    // The id is copied because the variable ends with this turn of the loop. The other captures
    // are references to locals of run_session, which hold good because pending.wait() keeps the
    // function from returning early.
    auto reply = std::make_shared<ReplyChannel>([&, id](const Answer& a) {
      Json result;
      result["id"] = id;
      switch (a.kind) {
        case Answer::Kind::reply:
          // The reply text is itself JSON, so it is parsed and nested as a value instead of being
          // quoted as a string.
          result["reply"] = Json::parse(a.text);
          break;
        case Answer::Kind::bytes:
          // Raw bytes cannot stand in a JSON string, hence base64.
          result["bytes"] = zelto_base::base64(a.bytes);
          break;
        // Takes in api_error and dispatch_failure alike, which one_shot separates by exit codes 1
        // and 2.
        default:
          result["error"] = a.rejection();
          break;
      }
      write_line(zelto_base::record::compact(result));
      // Must stay the last step: once the count reaches 0, run_session may return and the locals
      // used here are gone.
      pending.done();
    });
    dispatcher.dispatch(CommandCall{cmd->text, std::move(args), reply});
  }
  pending.wait();
  return 0;
}

// Ends the process with code 2 when the application cannot be built, so a caller that gets a
// result can use it without a check.
Application real_application() {
  auto built = zelto_desktop_lib::make_application();
  if (!built) {
    std::fprintf(stderr, "zelto-invoke: %s\n", built.error().c_str());
    std::exit(2);
  }
  return Application{std::move(built->table), std::move(built->app)};
}

// --help and --decode act as soon as they are met and leave later arguments unread; the other
// options are gathered first and checked together. The data directory goes into the environment
// during this loop, ahead of the factory call.
int main(int argc, char** argv, const ApplicationFactory& factory) {
  bool events = false;
  bool session = false;
  bool watch = false;
  bool list = false;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      return usage(true);
    } else if (arg == "--events") {
      events = true;
    } else if (arg == "--session") {
      session = true;
    } else if (arg == "--watch") {
      watch = true;
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "--decode") {
      if (++i >= argc) return usage();
      return decode_record(argv[i]);
    } else if (arg == "--data-dir") {
      if (++i >= argc) return usage();
      ::setenv("ZELTO_DATA_DIR", argv[i], 1);
    } else {
      rest.push_back(arg);
    }
  }
  // --list and --session take nothing else; a command takes its name and at most its JSON.
  if (list && (session || events || !rest.empty())) return usage();
  if (session && !rest.empty()) return usage();
  // The watch is started only in the session's attach callback, so the option would do nothing
  // elsewhere.
  if (watch && !session) return usage();
  if (!list && !session && (rest.empty() || rest.size() > 2)) return usage();
  // Taken before the factory runs, so event times include building the application.
  const auto start = Clock::now();
  Application application = factory();
  if (list) {
    // The list is printed here because the table is moved into the dispatcher further down.
    for (const auto& c : application.table.commands()) {
      std::printf("%s %s\n", c.name.c_str(),
                  std::string(zelto_desktop_lib::run_mode_name(c.mode)).c_str());
    }
    return 0;
  }

  auto runtime = std::make_shared<zelto_desktop_lib::Runtime>();
  auto app = application.app;
  Dispatcher dispatcher(std::move(application.table), app, runtime);
  int code = 0;
  if (session) {
    code = run_session(
        dispatcher, std::cin, std::cout, [&](std::function<void(std::string_view)> write) {
          // The sink is in place before the watch starts, so the watch's first events have
          // somewhere to go.
          app->events = std::make_shared<LineEventSink>(start, std::move(write));
          // The disk watch as the window's start-up starts it; its events
          // come among the session's lines.
          if (auto state = app->registry.get<zelto_desktop_lib::AppState>(); watch && state) {
            zelto_desktop_lib::watch::start_for(*state, *app);
          }
        });
  } else {
    if (events) {
      // Events go to stderr so that stdout holds just the answer.
      app->events = std::make_shared<LineEventSink>(start, [](std::string_view line) {
        // The length is passed along because a string_view need not end in a null byte.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
      });
    }
    code = one_shot(dispatcher, rest[0], rest.size() > 1 ? rest[1] : "{}");
  }
  // _Exit does not flush stdio buffers, so without this a reply sent to a pipe or file could be
  // lost.
  std::fflush(stdout);
  // Work that outlives its answer (a superseded job still winding down) must not hold the tool.
  std::_Exit(code);
}

}  // namespace zelto_invoke
