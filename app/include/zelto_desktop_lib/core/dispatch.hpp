// The command dispatcher: finds a call's command by exact name and runs it in its mode.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/core/runtime.hpp"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelto_desktop_lib {

class CommandTable {
 public:
  // Adds a command; a name already in the table replaces the older entry.
  void add(Command command);
  const Command* find(std::string_view name) const;
  const std::vector<Command>& commands() const { return commands_; }

 private:
  std::vector<Command> commands_;
  std::unordered_map<std::string, std::size_t> by_name_;
};

class Dispatcher {
 public:
  Dispatcher(CommandTable table, std::shared_ptr<AppHandle> app, std::shared_ptr<Runtime> runtime);

  // Runs or spawns the call. Returns false, without answering, when the name is not in
  // the table; the shell then answers with not_found_text().
  bool invoke_handler(CommandCall call);

  // invoke_handler, answering an unknown name itself.
  void dispatch(CommandCall call);

  static std::string not_found_text(std::string_view name);

  const CommandTable& table() const { return table_; }
  AppHandle& app() { return *app_; }

 private:
  void run_task(const Command& command, CommandCall call);
  void answer_blocking(std::uint64_t task_id, const BlockingWork& work, ReplyChannel& reply);

  CommandTable table_;
  std::shared_ptr<AppHandle> app_;
  std::shared_ptr<Runtime> runtime_;
  std::atomic<std::uint64_t> next_task_id_{1};
};

// Converts an Outcome into the call's single answer.
Answer to_answer(Outcome outcome);

}  // namespace zelto_desktop_lib
