/*
 * Starts a process with stdout in a file and stderr on a pipe, so that a caller can follow its
 * progress lines and kill it at a chosen moment. Text read past the line a caller waited for is
 * kept and comes first in the next read. Once the process is reaped its status is stored, and from
 * then on nothing signals or waits for that pid, which the system may have given to another
 * process.
 */
#include "child.hpp"

#include <algorithm>

#include "zelto_base/unique_fd.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace zelto_crash {

Child::Child(const std::vector<std::string>& argv, const std::string& out_file) {
  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of the child apart from its descriptor 2; a stray write
  // end would hold off the end of file that drain waits for.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  err_ = pipe_fds[0];
  // After a failed spawn the pid's value is unspecified, so it is set back for started().
  if (rc != 0) pid_ = -1;
}

Child::~Child() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  if (err_ >= 0) ::close(err_);
}

// A last line without a newline is never compared; it stays in pending_ for drain.
bool Child::wait_for_line(const std::string& needle) {
  char buf[4096];
  for (;;) {
    for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
      const std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      if (line.find(needle) != std::string::npos) return true;
    }
    const ssize_t n = ::read(err_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

std::string Child::drain() {
  std::string out = std::move(pending_);
  pending_.clear();
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(err_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

void Child::kill() {
  if (pid_ > 0 && !status_) ::kill(pid_, SIGKILL);
}

bool Child::wait_until(std::chrono::steady_clock::time_point deadline) {
  if (status_) return true;
  // The process's descriptor becomes readable when it ends, so the wait sleeps on the exit
  // itself and never past the deadline.
  const zelto_base::UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  if (pidfd) {
    for (;;) {
      // Worked out afresh after each interruption, so signals cannot stretch the wait, and held at
      // zero because ppoll rejects a negative time. With 2.5 s left the timeout is 2 s and
      // 500000000 ns.
      const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                                 std::chrono::steady_clock::duration::zero());
      const auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
      const timespec timeout{static_cast<time_t>(secs.count()),
                             static_cast<long>(std::chrono::nanoseconds(left - secs).count())};
      pollfd p{pidfd.get(), POLLIN, 0};
      if (::ppoll(&p, 1, &timeout, nullptr) >= 0 || errno != EINTR) break;
    }
  }
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  status_ = status;
  return true;
}

int Child::wait() {
  if (status_) return *status_;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = status;
  return status;
}

Ran run(const std::vector<std::string>& argv) {
  char tmpl[] = "/tmp/zelto-kill-out-XXXXXX";
  const int fd = ::mkstemp(tmpl);
  if (fd < 0) return {};
  ::close(fd);
  int status = 0;
  std::string err;
  {
    Child child(argv, tmpl);
    if (!child.started()) return {};
    // Drained before the wait: a child blocked on a full pipe would never exit.
    err = child.drain();
    status = child.wait();
  }
  std::ifstream in(tmpl, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  ::unlink(tmpl);
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, s.str(), std::move(err)};
}

}  // namespace zelto_crash
