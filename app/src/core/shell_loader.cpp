/*
 * Loads a shared library from bytes in memory and returns its entry point. The bytes go into an
 * anonymous memory file, which the dynamic loader opens through its /proc path, so nothing is
 * written to disk.
 */
#include "zelto_desktop_lib/core/shell_loader.hpp"

#include <zelto_base/unique_fd.hpp>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelto_desktop_lib::shell_loader {

std::expected<Shell, std::string> load(std::span<const std::byte> image) {
  if (image.empty()) return std::unexpected(std::string("this build carries no shell"));
  zelto_base::UniqueFd fd(::memfd_create("zelto-shell", MFD_CLOEXEC));
  if (!fd) return std::unexpected(std::string("memfd_create: ") + std::strerror(errno));
  std::span<const std::byte> rest = image;
  while (!rest.empty()) {
    // write may take fewer bytes than asked, so the loop goes on with the rest; an interrupted
    // call is repeated.
    const ssize_t n = ::write(fd.get(), rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(std::string("writing the shell: ") + std::strerror(errno));
    rest = rest.subspan(static_cast<std::size_t>(n));
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd.get());
  // The descriptor must still be open here, as the path leads through it; the mapping outlives its
  // closing. RTLD_NOW makes unresolved functions fail at this point instead of at their first
  // call, and RTLD_NODELETE keeps the code mapped for good.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return std::unexpected(std::string(why != nullptr ? why : "dlopen failed"));
  }
  void* entry = ::dlsym(handle, kEntry);
  if (entry == nullptr) return std::unexpected(std::string("the shell has no ") + kEntry);
  return Shell(reinterpret_cast<Entry>(entry));
}

}  // namespace zelto_desktop_lib::shell_loader
