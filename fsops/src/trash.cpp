/*
 * Sends one path to the platform's trash once it has proved absolute, free of "..", at least two
 * names deep and present on disk.
 */
#include "zelto_fsops/trash.hpp"

#include <zelto_base/path_text.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace zelto_fsops::trash {

namespace {

using zelto_base::path_text::lossy;

// The path's names, or an error for a component the engine will not trash through.
std::expected<std::size_t, Error> count_names(std::string_view p) {
  // Empty parts and "." do not count: "/home//me/./x/" has three names.
  std::size_t names = 0;
  while (!p.empty()) {
    const auto slash = p.find('/');
    const std::string_view c = p.substr(0, slash);
    p = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
    if (c == "..") return std::unexpected(Error::other("경로에 .. 이 있다"));
    if (!c.empty() && c != ".") ++names;
  }
  return names;
}

}  // namespace

std::expected<void, Error> to_trash(const Path& path, zelto_platform::trash::Trash& bin) {
  const std::string& text = path.native();
  if (text.empty() || text.front() != '/')
    return std::unexpected(Error::other("절대 경로가 아니다"));
  auto names = count_names(text);
  if (!names) return std::unexpected(names.error());
  // "/home" has one name and is refused; "/home/me" has two and passes.
  if (*names < 2) return std::unexpected(Error::other("너무 위쪽 경로다"));
  // Must come before lstat, which would stop at the NUL and test a shorter path.
  if (text.find('\0') != std::string::npos) return std::unexpected(Error::other(kNulInPath));
  struct stat st {};
  if (::lstat(text.c_str(), &st) != 0) return std::unexpected(Error::system_at(errno, lossy(text)));
  // The parent resolved, the last name kept: a link is trashed as the link.
  const Path plain = path.lexically_normal();
  Path name = plain.filename();
  Path parent = plain.parent_path();
  // For "/a/b/" the parent is "/a/b", so the name becomes "b" and the parent "/a".
  if (name.empty()) {  // a trailing "/" left an empty last part
    name = parent.filename();
    parent = parent.parent_path();
  }
  // Given a null buffer, realpath allocates the result with malloc, hence std::free.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(parent.c_str(), nullptr), &std::free);
  if (!real) return std::unexpected(Error::system_at(errno, lossy(parent.native())));
  const std::string target = (Path(real.get()) / name).native();
  auto sent = bin.send(target);
  if (sent) return {};
  Error e = Error::other("Error during a `trash` operation: " + sent.error().message);
  // Only an interruption keeps its own kind, so callers can tell it from a failure.
  if (sent.error().kind == zelto_platform::trash::Error::Kind::interrupted) {
    e.kind = ErrorKind::interrupted;
  }
  return std::unexpected(std::move(e));
}

}  // namespace zelto_fsops::trash
