/*
 * Replaces a file's contents by writing a temporary file beside it, syncing it and renaming it
 * over the target, so a reader opening the path finds the old bytes or the new ones but no
 * mixture. Each write first clears temporaries left by processes that no longer exist, recognising
 * them by the process id in their names. The name built for a new temporary and the parser that
 * judges old ones must therefore keep the same format. Failures come back as error codes taken
 * from errno.
 */
#include "zelto_base/atomic_file.hpp"

#include "zelto_base/unique_fd.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace zelto_base::atomic_file {

namespace {

std::error_code last_error() {
  return {errno, std::generic_category()};
}

// A write may accept fewer bytes than asked, so the loop drops what was taken and goes on with the
// rest. An interrupted call is repeated.
std::expected<void, std::error_code> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// The process id separates processes and the counter separates writes within one process,
// including those on different threads.
std::string temp_suffix() {
  static std::atomic<unsigned> counter{0};
  return ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// A process killed between creating its temporary file and the rename leaves the file
// behind; remove those of `path` whose writer is gone, so they cannot pile up.
void sweep_stale_temps(const std::filesystem::path& path) {
  const std::string prefix = path.filename().string() + ".tmp-";
  std::error_code ec;
  const auto parent = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  // A directory that cannot be opened gives an empty loop through `ec`; the open in write then
  // reports the problem.
  for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && is_abandoned_temp(name)) ::unlink(entry.path().c_str());
  }
}

}  // namespace

bool is_abandoned_temp(std::string_view name) {
  const auto at = name.find(".tmp-");
  if (at == std::string_view::npos) return false;
  const std::string_view rest = name.substr(at + 5);
  const auto dash = rest.find('-');
  // At most nine digits are accepted, so the largest value, 999999999, still fits a 32-bit pid_t.
  if (dash == std::string_view::npos || dash == 0 || dash > 9) return false;
  pid_t pid = 0;
  for (const char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return false;
    pid = pid * 10 + (c - '0');
  }
  // Zero would make kill address the caller's process group. Our own id means another thread may
  // still be writing that file.
  if (pid <= 0 || pid == ::getpid()) return false;
  // Signal 0 delivers nothing and just tests for the process. EPERM means it exists under another
  // user, so ESRCH alone counts as gone.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::expected<void, std::error_code> write(const std::filesystem::path& path,
                                           std::string_view bytes, unsigned mode) {
  sweep_stale_temps(path);
  const std::filesystem::path tmp = path.string() + temp_suffix();
  UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd) return std::unexpected(last_error());
  // The error code is passed in, so it is captured before unlink can change errno.
  auto fail = [&](std::error_code ec) -> std::expected<void, std::error_code> {
    ::unlink(tmp.c_str());
    return std::unexpected(ec);
  };
  if (auto r = write_all(fd.get(), bytes); !r) return fail(r.error());
  // The umask trims the mode given to open, for example 0666 to 0644 under 022; fchmod sets the
  // requested bits exactly.
  if (::fchmod(fd.get(), mode) != 0) return fail(last_error());
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(fd.get()) != 0) return fail(last_error());
  fd.reset();
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(last_error());
  const auto parent = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  UniqueFd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Syncing the directory makes the rename itself durable. Its result is ignored because the new
  // file is already in place.
  if (dir) ::fsync(dir.get());
  return {};
}

std::expected<void, std::error_code> move_aside(const std::filesystem::path& path) {
  const std::filesystem::path bad = path.string() + ".bad";
  // A missing file counts as success, and an earlier ".bad" file is replaced.
  if (::rename(path.c_str(), bad.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(last_error());
  return {};
}

std::expected<void, std::error_code> make_dirs(const std::filesystem::path& dir, unsigned mode) {
  std::filesystem::path built;
  for (const auto& part : dir) {
    built /= part;
    // For "a/b/c" this tries "a", "a/b" and "a/b/c". EEXIST is also returned for a plain file,
    // hence the type check after the loop.
    if (::mkdir(built.c_str(), mode) != 0 && errno != EEXIST) return std::unexpected(last_error());
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return std::unexpected(last_error());
  if (!S_ISDIR(st.st_mode))
    return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  return {};
}

}  // namespace zelto_base::atomic_file
