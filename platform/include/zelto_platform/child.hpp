// Child processes that inherit only the standard streams.
#pragma once

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zelto_platform {

// A started child process. Whoever holds it waits for it; one dropped unwaited is killed
// and reaped, so that no child outlives a failure to look after it.
class Child {
 public:
  // Starts `program` with `args` (argv[0] is the program itself), the caller's environment
  // and working folder, and no file descriptor but 0, 1 and 2, whatever the caller holds
  // open without close-on-exec.
  static std::expected<Child, std::error_code> spawn(const std::string& program,
                                                     const std::vector<std::string>& args);

  Child(Child&& o) noexcept;
  Child& operator=(Child&& o) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }

  // Waits for the end (resuming after signals): the exit status when the child exited,
  // none when a signal ended it or the wait failed.
  std::optional<int> wait();

 private:
  explicit Child(pid_t pid) : pid_(pid) {}
  void kill_and_reap();

  pid_t pid_ = -1;
};

}  // namespace zelto_platform
