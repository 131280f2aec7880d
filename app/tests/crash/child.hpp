// A child process of the kill harness: started with its stderr on a pipe, read line by line,
// and killed or waited for; never left behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zelto_crash {

class Child {
 public:
  // Starts argv[0] (found on PATH when it has no "/"), stdout to `out_file` (or /dev/null).
  explicit Child(const std::vector<std::string>& argv, const std::string& out_file = "/dev/null");
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  // Reads stderr until a line holding `needle`; false at its end (the child is done).
  bool wait_for_line(const std::string& needle);
  // Reads stderr to its end and answers what it held.
  std::string drain();
  void kill();
  // Waits until the child ends or `deadline` passes; true when it has ended.
  bool wait_until(std::chrono::steady_clock::time_point deadline);
  // The exit status as waitpid gives it; waits.
  int wait();

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  std::string pending_;
  std::optional<int> status_;
};

// The whole output of a command (stdout), and whether it exited 0.
struct Ran {
  bool ok = false;
  std::string out;
  std::string err;
};
Ran run(const std::vector<std::string>& argv);

}  // namespace zelto_crash
