/*
 * Finds a command by name, runs it in its mode and sends exactly one outcome to the call's reply
 * channel. Inline commands are answered before invoke_handler returns, while the others go to the
 * runtime. Blocking commands take two steps there: a task reads the arguments, then a blocking job
 * does the work. Exceptions from command code are caught in each step and become error answers.
 * Running tasks refer to the dispatcher and its table, so both must outlive them.
 */
#include "zelto_desktop_lib/core/dispatch.hpp"

#include <exception>

namespace zelto_desktop_lib {

void CommandTable::add(Command command) {
  if (auto it = by_name_.find(command.name); it != by_name_.end()) {
    // A known name keeps its slot: with a at 0 and b at 1, adding a again overwrites slot 0 and
    // the index stays right.
    commands_[it->second] = std::move(command);
    return;
  }
  by_name_.emplace(command.name, commands_.size());
  commands_.push_back(std::move(command));
}

// The pointer leads into the vector, so adding another command can make it invalid.
const Command* CommandTable::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : &commands_[it->second];
}

Dispatcher::Dispatcher(CommandTable table, std::shared_ptr<AppHandle> app,
                       std::shared_ptr<Runtime> runtime)
    : table_(std::move(table)), app_(std::move(app)), runtime_(std::move(runtime)) {}

std::string Dispatcher::not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

Answer to_answer(Outcome outcome) {
  if (outcome) return std::move(*outcome);
  if (auto* text = std::get_if<std::string>(&outcome.error()))
    return Answer::refused(std::move(*text));
  return Answer::failed(std::get<ApiError>(std::move(outcome.error())));
}

namespace {

// The runtime's description of a task that did not complete.
ApiError panicked(std::uint64_t id, const char* message) {
  // For id 7 and message x this gives: task 7 panicked with message "x". A null or empty message
  // leaves out the second half.
  std::string detail = "task " + std::to_string(id) + " panicked";
  if (message != nullptr && *message != '\0')
    detail += " with message \"" + std::string(message) + "\"";
  return ApiError::generic(std::move(detail));
}

template <class F>
Answer guarded(std::uint64_t id, F&& f) {
  try {
    return to_answer(f());
  } catch (const std::exception& e) {
    return Answer::failed(panicked(id, e.what()));
  } catch (...) {
    return Answer::failed(panicked(id, nullptr));
  }
}

}  // namespace

// False means the name is unknown and nothing has been answered, which leaves the reply to the
// caller. True means the answer was given or its task was started.
bool Dispatcher::invoke_handler(CommandCall call) {
  const Command* command = table_.find(call.name);
  if (command == nullptr) return false;
  if (command->mode == RunMode::inline_) {
    const std::uint64_t id = next_task_id_.fetch_add(1);
    auto reply = call.reply;
    reply->answer(guarded(id, [&] {
      Args args(call, *app_);
      return command->body(args);
    }));
    return true;
  }
  run_task(*command, std::move(call));
  return true;
}

void Dispatcher::dispatch(CommandCall call) {
  // Reply and name are copied out first, because the call is moved away and both are still needed
  // if no command matches.
  auto reply = call.reply;
  std::string name = call.name;
  if (!invoke_handler(std::move(call))) reply->answer(Answer::refused(not_found_text(name)));
}

void Dispatcher::answer_blocking(std::uint64_t task_id, const BlockingWork& work,
                                 ReplyChannel& reply) {
  reply.answer(guarded(task_id, work));
}

void Dispatcher::run_task(const Command& command, CommandCall call) {
  const std::uint64_t id = next_task_id_.fetch_add(1);
  // Shared, because the call must live through the task and, for blocking commands, through the
  // job that follows it.
  auto shared_call = std::make_shared<CommandCall>(std::move(call));
  runtime_->spawn([this, &command, id, shared_call] {
    ReplyChannel& reply = *shared_call->reply;
    if (command.mode == RunMode::task) {
      reply.answer(guarded(id, [&] {
        Args args(*shared_call, *app_);
        return command.body(args);
      }));
      return;
    }
    // Starts out as a failure, so if prepare throws before assigning it, the test below still sees
    // a failure and sends the answer that guarded made from the exception.
    std::expected<BlockingWork, Failure> prepared = std::unexpected(Failure(std::string()));
    Answer early = guarded(id, [&]() -> Outcome {
      Args args(*shared_call, *app_);
      prepared = command.prepare(args);
      if (!prepared) return std::unexpected(prepared.error());
      // Only a filler for success; it is thrown away, since the real answer comes from the
      // blocking job.
      return Answer{};
    });
    if (!prepared) {
      reply.answer(std::move(early));
      return;
    }
    // The job gets an id of its own, so an error text tells a failed work step from a failed
    // prepare step.
    const std::uint64_t work_id = next_task_id_.fetch_add(1);
    runtime_->spawn_blocking([this, work_id, shared_call, work = std::move(*prepared)] {
      answer_blocking(work_id, work, *shared_call->reply);
    });
  });
}

}  // namespace zelto_desktop_lib
