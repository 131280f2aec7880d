#include "zelto_desktop_lib/core/data_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zelto_desktop_lib::data_dir {

namespace {

constexpr const char* kFolder = "Zelto";

// An absolute path from the variable, or none; XDG ignores relative values.
std::optional<std::filesystem::path> absolute_var(const Environment& env, std::string_view name) {
  auto v = env.var(name);
  if (!v || v->empty() || v->front() != '/') return std::nullopt;
  return std::filesystem::path(*v);
}

std::string system_text(int err) {
  return std::strerror(err);
}

// A folder only this user can use: made 0700 when missing; refused when it is a link, not
// a folder, or someone else's; tightened to 0700 when it is ours but open to others.
std::expected<std::filesystem::path, std::string> private_folder(const std::filesystem::path& dir,
                                                                 uid_t uid) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected("cannot create the data folder " + dir.string() + ": " +
                           system_text(errno));
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    return std::unexpected("cannot read the data folder " + dir.string() + ": " +
                           system_text(errno));
  }
  if (!S_ISDIR(st.st_mode)) {
    return std::unexpected("the data folder " + dir.string() + " is not a folder");
  }
  if (st.st_uid != uid) {
    return std::unexpected("the data folder " + dir.string() + " belongs to another user");
  }
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return std::unexpected("cannot make the data folder " + dir.string() +
                           " private: " + system_text(errno));
  }
  return dir;
}

}  // namespace

Environment process_environment() {
  return Environment{[](std::string_view name) -> std::optional<std::string> {
                       const char* v = std::getenv(std::string(name).c_str());
                       if (v == nullptr) return std::nullopt;
                       return std::string(v);
                     },
                     ::getuid()};
}

std::optional<std::filesystem::path> override_of(const Environment& env) {
  // Used as given, bytes and all, relative or not; an empty value names no folder, so it
  // counts as unset, as empty XDG variables do.
  auto v = env.var("ZELTO_DATA_DIR");
  if (!v || v->empty()) return std::nullopt;
  return std::filesystem::path(*v);
}

std::expected<std::filesystem::path, std::string> resolve(const Environment& env) {
  if (auto dir = override_of(env)) return *dir;
  if (auto xdg = absolute_var(env, "XDG_DATA_HOME")) return *xdg / kFolder;
  if (auto home = absolute_var(env, "HOME")) return *home / ".local/share" / kFolder;
  // No usable home: the session's runtime folder is already private to the user.
  if (auto run = absolute_var(env, "XDG_RUNTIME_DIR")) return *run / kFolder;
  const std::filesystem::path tmp = absolute_var(env, "TMPDIR").value_or("/tmp");
  // Never a shared name: another user could have made it first.
  return private_folder(tmp / ("zelto-" + std::to_string(env.uid)), env.uid);
}

}  // namespace zelto_desktop_lib::data_dir
