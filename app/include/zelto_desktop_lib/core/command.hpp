// Commands of the interface: one call, its arguments, its single answer, and the table
// entry that says how the call runs.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/events.hpp"
#include "zelto_desktop_lib/core/registry.hpp"

#include <zelto_base/json.hpp>
#include <zelto_base/record.hpp>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelto_desktop_lib {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

enum class RunMode : std::uint8_t { inline_, task, blocking };
std::string_view run_mode_name(RunMode mode);  // "inline", "task", "blocking"

// What a call is answered with. A dispatch failure is a plain text; a body failure is
// the ApiError record.
struct Answer {
  enum class Kind : std::uint8_t { reply, bytes, dispatch_failure, api_error };
  Kind kind = Kind::reply;
  std::string text;  // reply: the JSON text; dispatch_failure: the message
  Bytes bytes;       // Kind::bytes
  ApiError error;    // Kind::api_error

  static Answer reply(const Json& value);
  static Answer raw(Bytes bytes);
  static Answer refused(std::string message);
  static Answer failed(ApiError error);

  bool ok() const { return kind == Kind::reply || kind == Kind::bytes; }
  // The rejection as the JSON value the interface receives.
  Json rejection() const;
};

// Answers a call exactly once; later answers are ignored. Safe from any thread.
class ReplyChannel {
 public:
  using Sink = std::function<void(Answer)>;
  explicit ReplyChannel(Sink sink) : sink_(std::move(sink)) {}
  ReplyChannel(const ReplyChannel&) = delete;
  ReplyChannel& operator=(const ReplyChannel&) = delete;

  void answer(Answer a);
  bool answered() const { return done_.load(); }

 private:
  Sink sink_;
  std::atomic<bool> done_{false};
};

// The shell's services that command bodies may use.
struct AppHandle {
  Registry registry;
  std::shared_ptr<EventSink> events = std::make_shared<NullEventSink>();

  void emit(std::string_view event, const Json& payload) const { events->emit(event, payload); }
};

struct CommandCall {
  std::string name;
  std::variant<zelto_base::json::Node, Bytes> args;  // a JSON value, or a raw byte body
  std::shared_ptr<ReplyChannel> reply;
};

// A dispatch failure (plain text) or a body failure.
using Failure = std::variant<std::string, ApiError>;
using Outcome = std::expected<Answer, Failure>;

// Reads the parameters of one call by wire key, in the order the body asks for them.
class Args {
 public:
  Args(const CommandCall& call, const AppHandle& app) : call_(call), app_(app) {}

  std::string_view command() const { return call_.name; }
  const AppHandle& app() const { return app_; }

  template <class T>
  std::expected<T, Failure> req(std::string_view key) const {
    const auto* node = value_of(key);
    if (auto f = bytes_failure(key)) return std::unexpected(*f);
    if (node == nullptr) {
      return std::unexpected(
          invalid(key, "command " + call_.name + " missing required key " + std::string(key)));
    }
    T out{};
    if (auto r = zelto_base::record::read_value(*node, out); !r) {
      return std::unexpected(invalid(key, r.error().message));
    }
    return out;
  }

  // An absent key and a JSON null both mean the parameter is not given.
  template <class T>
  std::expected<std::optional<T>, Failure> opt(std::string_view key) const {
    if (auto f = bytes_failure(key)) return std::unexpected(*f);
    const auto* node = value_of(key);
    if (node == nullptr || node->kind == zelto_base::json::Kind::null) return std::optional<T>{};
    T out{};
    if (auto r = zelto_base::record::read_value(*node, out); !r) {
      return std::unexpected(invalid(key, r.error().message));
    }
    return std::optional<T>(std::move(out));
  }

  // A path argument. The system reads a path only up to a NUL byte, so a path holding one
  // would name a shorter path than the caller sent: it is refused, as "err-generic", before
  // the body sees it.
  std::expected<std::string, Failure> path(std::string_view key) const;
  // An optional path (absent or null: none), refused the same way.
  std::expected<std::optional<std::string>, Failure> opt_path(std::string_view key) const;
  // An optional list of paths, refused the same way.
  std::expected<std::optional<std::vector<std::string>>, Failure> opt_paths(
      std::string_view key) const;

  // A shared object from the registry, declared as the parameter `state`.
  template <class T>
  std::expected<std::shared_ptr<T>, Failure> state() const {
    if (auto s = app_.registry.get<T>()) return s;
    return std::unexpected(Failure(missing_state()));
  }

 private:
  const zelto_base::json::Node* value_of(std::string_view key) const;
  std::optional<Failure> bytes_failure(std::string_view key) const;
  Failure invalid(std::string_view key, const std::string& reason) const;
  std::string missing_state() const;

  const CommandCall& call_;
  const AppHandle& app_;
};

// Work handed to the blocking pool; it returns the call's answer.
using BlockingWork = std::function<Outcome()>;

struct Command {
  std::string name;
  RunMode mode = RunMode::task;
  // inline and task commands: read the parameters, run the body.
  std::function<Outcome(Args&)> body;
  // blocking commands: read the parameters and prepare; the returned work then runs on
  // the blocking pool.
  std::function<std::expected<BlockingWork, Failure>(Args&)> prepare;
};

// Helpers for writing bodies.
inline Outcome reply(const Json& value) {
  return Answer::reply(value);
}
inline Outcome fail(ApiError error) {
  return std::unexpected(Failure(std::move(error)));
}

Command inline_command(std::string name, std::function<Outcome(Args&)> body);
Command task_command(std::string name, std::function<Outcome(Args&)> body);
Command blocking_command(std::string name,
                         std::function<std::expected<BlockingWork, Failure>(Args&)> prepare);

}  // namespace zelto_desktop_lib
