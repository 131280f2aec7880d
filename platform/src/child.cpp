/*
 * Runs a program as a child process that one Child object owns through its pid. A pid of -1 means
 * there is nothing left to wait for or kill, and wait, moves and the destructor all keep to that,
 * so a child is reaped by one owner.
 */
#include "zelto_platform/child.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <utility>

extern char** environ;

namespace zelto_platform {

namespace {

// Owns the spawn attributes and file actions for the length of one spawn.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attr{};
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::expected<Child, std::error_code> Child::spawn(const std::string& program,
                                                   const std::vector<std::string>& args) {
  SpawnSetup setup;
  // Sockets, locks and stores the application holds stay out of the child.
  int r = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  // The child starts with no signal blocked, whatever thread starts it.
  sigset_t none;
  sigemptyset(&none);
  if (r == 0) r = posix_spawnattr_setsigmask(&setup.attr, &none);
  if (r == 0) r = posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK);
  if (r != 0) return std::unexpected(std::error_code(r, std::generic_category()));

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // No PATH search happens here: a name without a slash is taken relative to the current folder.
  // The result is itself the error number, so errno is not read.
  r = ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  if (r != 0) return std::unexpected(std::error_code(r, std::generic_category()));
  return Child(pid);
}

Child::Child(Child&& o) noexcept : pid_(std::exchange(o.pid_, -1)) {}

Child& Child::operator=(Child&& o) noexcept {
  // Without this check, a self-move would kill the very child it should keep.
  if (this != &o) {
    kill_and_reap();
    pid_ = std::exchange(o.pid_, -1);
  }
  return *this;
}

Child::~Child() {
  kill_and_reap();
}

std::optional<int> Child::wait() {
  if (pid_ < 0) return std::nullopt;
  int status = 0;
  pid_t r = -1;
  do {
    r = ::waitpid(pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  // Cleared even when waitpid failed, so that a later kill cannot hit an unrelated process that
  // was given the same pid.
  pid_ = -1;
  // An exit with code 3 gives 3; a child ended by a signal gives none.
  if (r < 0 || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

void Child::kill_and_reap() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  (void)wait();
}

}  // namespace zelto_platform
