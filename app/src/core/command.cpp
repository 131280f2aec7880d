/*
 * Defines how a command is described, how it reads its arguments and how its result travels back.
 * A body or prepare step reads through Args, where a failed read becomes a Failure that the
 * command can return unchanged. The outcome ends up as an Answer, whose kind tells which of its
 * fields counts. ReplyChannel passes the Answer to its sink, once for each call.
 */
#include "zelto_desktop_lib/core/command.hpp"

#include <zelto_base/record.hpp>

namespace zelto_desktop_lib {

std::string_view run_mode_name(RunMode mode) {
  switch (mode) {
    case RunMode::inline_:
      return "inline";
    case RunMode::task:
      return "task";
    case RunMode::blocking:
      return "blocking";
  }
  // Reached only by a value outside the enum; the switch covers each named mode.
  return "task";
}

Answer Answer::reply(const Json& value) {
  Answer a;
  a.kind = Kind::reply;
  a.text = zelto_base::record::compact(value);
  return a;
}

Answer Answer::raw(Bytes bytes) {
  Answer a;
  a.kind = Kind::bytes;
  a.bytes = std::move(bytes);
  return a;
}

Answer Answer::refused(std::string message) {
  Answer a;
  a.kind = Kind::dispatch_failure;
  a.text = std::move(message);
  return a;
}

Answer Answer::failed(ApiError error) {
  Answer a;
  a.kind = Kind::api_error;
  a.error = std::move(error);
  return a;
}

// Meant for the two failure kinds: an API error becomes its own JSON form, while a refusal becomes
// a plain JSON string.
Json Answer::rejection() const {
  if (kind == Kind::api_error) return error.to_json();
  return Json(text);
}

void ReplyChannel::answer(Answer a) {
  // The exchange is atomic, so when two threads answer at once exactly one reaches the sink; later
  // answers are dropped silently.
  if (done_.exchange(true)) return;
  sink_(std::move(a));
}

namespace {

// System calls read a path only up to its first NUL, so a path of /a, NUL, b would act on /a. Such
// a path is refused before it gets that far.
std::optional<Failure> nul_failure(std::string_view key, std::string_view path) {
  if (path.find('\0') == std::string_view::npos) return std::nullopt;
  return Failure(ApiError::generic("`" + std::string(key) + "` holds a path with a NUL byte"));
}

}  // namespace

std::expected<std::string, Failure> Args::path(std::string_view key) const {
  auto p = req<std::string>(key);
  if (!p) return p;
  if (auto f = nul_failure(key, *p)) return std::unexpected(*f);
  return p;
}

std::expected<std::optional<std::string>, Failure> Args::opt_path(std::string_view key) const {
  auto p = opt<std::string>(key);
  // Passes on both a failed read and an absent value; only a path that is present is checked.
  if (!p || !*p) return p;
  if (auto f = nul_failure(key, **p)) return std::unexpected(*f);
  return p;
}

std::expected<std::optional<std::vector<std::string>>, Failure> Args::opt_paths(
    std::string_view key) const {
  auto list = opt<std::vector<std::string>>(key);
  if (!list || !*list) return list;
  // One bad path fails the whole list, so a command never works on part of it.
  for (const auto& p : **list) {
    if (auto f = nul_failure(key, p)) return std::unexpected(*f);
  }
  return list;
}

// Null stands for a bytes payload or arguments that are not an object, so callers must test the
// result before using it.
const zelto_base::json::Node* Args::value_of(std::string_view key) const {
  const auto* node = std::get_if<zelto_base::json::Node>(&call_.args);
  if (node == nullptr || !node->is_object()) return nullptr;
  return node->find(key);
}

std::optional<Failure> Args::bytes_failure(std::string_view key) const {
  if (!std::holds_alternative<Bytes>(call_.args)) return std::nullopt;
  return invalid(key, "command " + call_.name + " expected a value for key " + std::string(key) +
                          " but the IPC call used a bytes payload");
}

// Carries plain text, not an ApiError, so to_answer turns it into a refusal of the call.
Failure Args::invalid(std::string_view key, const std::string& reason) const {
  return Failure("invalid args `" + std::string(key) + "` for command `" + call_.name +
                 "`: " + reason);
}

std::string Args::missing_state() const {
  return "state not managed for field `state` on command `" + call_.name +
         "`. You must call `.manage()` before using this command";
}

Command inline_command(std::string name, std::function<Outcome(Args&)> body) {
  return Command{std::move(name), RunMode::inline_, std::move(body), {}};
}

Command task_command(std::string name, std::function<Outcome(Args&)> body) {
  return Command{std::move(name), RunMode::task, std::move(body), {}};
}

// The prepare step is the only one that sees Args. The work it returns runs later without them, so
// it must hold whatever it needs. Here body stays empty, while the two other kinds leave prepare
// empty; the dispatcher picks the one to call by mode.
Command blocking_command(std::string name,
                         std::function<std::expected<BlockingWork, Failure>(Args&)> prepare) {
  return Command{std::move(name), RunMode::blocking, {}, std::move(prepare)};
}

}  // namespace zelto_desktop_lib
