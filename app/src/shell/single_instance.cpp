/*
 * Makes one process per runtime folder the running instance and lets later starts hand over to it.
 * The folder comes from runtime_dir, and acquire then tries an exclusive file lock inside it. The
 * winner gets First, which carries the lock and a listening socket, while a loser sends a short
 * message to that socket and gets Handed. The holder calls take_request on its listener to use up
 * a waiting request. The lock alone decides who is first, so the socket file is replaced only
 * while the lock is held.
 */
#include "zelto_desktop_lib/shell/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zelto_desktop_lib::shell {

namespace {

std::string os_error(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// An existing folder is accepted, but lstat does not follow links, so a symlink fails the
// directory check even when it points to a folder of this user.
std::expected<void, std::string> private_dir(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_error(dir));
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(os_error(dir));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    return std::unexpected(dir.string() + " is not a folder of this user");
  }
  // A folder left at 0755 gives 0755 & 077 = 055, so it is narrowed to 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return std::unexpected(os_error(dir));
  }
  return {};
}

std::expected<sockaddr_un, std::string> socket_address(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The terminating NUL must fit too, so a path exactly as long as sun_path is refused.
  if (path.native().size() >= sizeof addr.sun_path) {
    return std::unexpected(path.string() + " is too long for a socket");
  }
  std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
  return addr;
}

bool ask_first(const sockaddr_un& addr) {
  zelto_base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return false;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return false;
  constexpr char kShow[] = "show\n";
  // Sends the five characters without the NUL; MSG_NOSIGNAL turns a vanished peer into a false
  // result instead of a SIGPIPE.
  return ::send(fd.get(), kShow, sizeof kShow - 1, MSG_NOSIGNAL) == sizeof kShow - 1;
}

}  // namespace

std::expected<std::filesystem::path, std::string> runtime_dir() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && *xdg == '/') {
    struct stat st {};
    if (::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
      std::filesystem::path dir = std::filesystem::path(xdg) / "zelto";
      if (auto r = private_dir(dir); !r) return std::unexpected(r.error());
      return dir;
    }
  }
  std::filesystem::path dir = "/tmp/zelto-" + std::to_string(::getuid());
  if (auto r = private_dir(dir); !r) return std::unexpected(r.error());
  return dir;
}

std::expected<std::variant<InstanceGuard::First, InstanceGuard::Handed>, std::string>
InstanceGuard::acquire(const std::filesystem::path& dir) {
  const auto lock_path = dir / "instance.lock";
  auto addr = socket_address(dir / "instance.sock");
  if (!addr) return std::unexpected(addr.error());

  zelto_base::UniqueFd lock(
      ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return std::unexpected(os_error(lock_path));
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return std::unexpected(os_error(lock_path));
    // The first instance may still be starting: give it a moment to listen.
    for (int i = 0; i < 50; ++i) {
      // Fifty tries 100 ms apart give the holder about five seconds.
      if (ask_first(*addr)) return Handed{};
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::unexpected(std::string("another instance holds the lock but does not answer"));
  }

  // Holding the lock, any socket file left is stale.
  ::unlink(addr->sun_path);
  zelto_base::UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) return std::unexpected(os_error("socket"));
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 ||
      ::listen(listener.get(), 8) != 0) {
    return std::unexpected(os_error(addr->sun_path));
  }
  // The lock lasts as long as its descriptor stays open, so First must be kept for as long as this
  // process is the instance.
  return First{std::move(lock), std::move(listener)};
}

bool take_request(int listener) {
  zelto_base::UniqueFd conn(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  // The listener does not block, so with nobody waiting this returns false at once.
  if (!conn) return false;
  // Only the peer's presence matters; what it sends is read and ignored.
  timeval tv{0, 200000};
  ::setsockopt(conn.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char buf[64];
  [[maybe_unused]] auto n = ::recv(conn.get(), buf, sizeof buf, 0);
  return true;
}

}  // namespace zelto_desktop_lib::shell
