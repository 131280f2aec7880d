/*
 * Replaces the running program's file and starts it anew. install_over writes the package to a
 * part file beside the executable and renames it into place, so the executable's name refers to
 * either the old or the complete new file. restart then runs the new file with the arguments of
 * this process. Part files carry the pid of their writer, which lets remove_leftovers tell
 * abandoned ones from those in use.
 */
#include "zelto_desktop_lib/update/install.hpp"

#include <zelto_base/file_read.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace zelto_desktop_lib::update {

namespace {

// Names of this program's unfinished installs in the executable's folder.
constexpr std::string_view kPartPrefix = ".zelto-update-";

// Owns one descriptor and closes it on scope exit; a negative value stands for none.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Gives up ownership, so a caller can close the descriptor itself and see the result without a
  // second close in the destructor.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::string errno_text(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// The pid in ".zelto-update-<pid>", none for any other name.
std::optional<pid_t> part_owner(std::string_view name) {
  if (!name.starts_with(kPartPrefix)) return std::nullopt;
  const std::string_view digits = name.substr(kPartPrefix.size());
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // The whole rest must be a positive number: "123" passes, while "12x", "-5" and "0" do not. This
  // also matters for kill, which takes zero and negative pids as process groups.
  if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace

void remove_leftovers(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const auto owner = part_owner(entry.path().filename().native());
    if (!owner) continue;
    // Another instance beside this one may be writing its own right now.
    if (*owner != ::getpid() && (::kill(*owner, 0) == 0 || errno == EPERM)) continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
}

void remove_leftovers() {
  auto exe = running_executable();
  if (exe && can_replace(*exe)) remove_leftovers(exe->parent_path());
}

// Does not wait: a running job count or either lock held elsewhere gives true at once. Both locks
// are released on return, so the answer describes only this moment.
bool busy(AppState& state) {
  if (state.busy.load() > 0) return true;
  std::unique_lock scan(state.scan_lock, std::try_to_lock);
  if (!scan.owns_lock()) return true;
  std::unique_lock scheduled(state.schedule_run_lock, std::try_to_lock);
  return !scheduled.owns_lock();
}

std::expected<std::filesystem::path, std::string> running_executable() {
  std::error_code ec;
  auto path = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return std::unexpected("the running program cannot be found: " + ec.message());
  return path;
}

bool can_replace(const std::filesystem::path& executable) {
  // A rename needs write and search permission on the folder, not on the file it replaces.
  return ::access(executable.parent_path().c_str(), W_OK | X_OK) == 0;
}

std::expected<void, std::string> install_over(const std::filesystem::path& executable,
                                              std::string_view package) {
  const auto dir = executable.parent_path();
  remove_leftovers(dir);
  // The same folder keeps both names on one filesystem, which rename requires.
  const auto part = dir / (std::string(kPartPrefix) + std::to_string(::getpid()));
  Fd fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700));
  if (fd.get() < 0) return std::unexpected(errno_text("the new program cannot be written"));
  auto fail = [&](std::string_view what) {
    // The text is built first, because unlink may change errno.
    std::string text = errno_text(what);
    ::unlink(part.c_str());
    return std::unexpected(std::move(text));
  };
  std::size_t at = 0;
  while (at < package.size()) {
    const ssize_t n = ::write(fd.get(), package.data() + at, package.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so one is chosen for the message.
      if (n == 0) errno = ENOSPC;
      return fail("the new program cannot be written");
    }
    at += static_cast<std::size_t>(n);
  }
  // Sets the final mode regardless of the umask, once the content is complete.
  if (::fchmod(fd.get(), 0755) != 0) return fail("the new program cannot be made runnable");
  // The data must be on disk before the rename, or a crash could leave the program's name on an
  // incomplete file.
  if (::fsync(fd.get()) != 0) return fail("the new program cannot be synced");
  if (::close(fd.release()) != 0) return fail("the new program cannot be written");
  if (::rename(part.c_str(), executable.c_str()) != 0) {
    return fail("the new program cannot replace the old one");
  }
  // The rename itself reaches the disk with the folder.
  Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The result is ignored because the program has already been replaced.
  if (folder.get() >= 0) (void)::fsync(folder.get());
  return {};
}

std::string restart(const std::filesystem::path& executable) {
  // The arguments this process was started with, NUL-separated.
  auto cmdline = zelto_base::file_read::whole("/proc/self/cmdline", 1 << 20);
  if (!cmdline) return "the program's arguments cannot be read";
  std::vector<std::string> args;
  std::string_view rest = *cmdline;
  // "a\0\0b\0" gives "a", "" and "b": empty arguments are kept and the last NUL adds none.
  while (!rest.empty()) {
    const std::size_t nul = rest.find('\0');
    args.emplace_back(rest.substr(0, nul));
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }
  if (args.empty()) args.emplace_back(executable.native());
  std::vector<char*> argv;
  // execv needs writable pointers, and these point into args, which must not change from here on.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(executable.c_str(), argv.data());
  // Reached only if execv failed, since on success it does not return.
  return errno_text("the new program cannot be started");
}

}  // namespace zelto_desktop_lib::update
