#include "zelto_dup/verify.hpp"

#include <zelto_fsops/check/check.hpp>

#include <sys/stat.h>

namespace zelto_dup::verify {

std::optional<std::uint64_t> size_of(bool is_file, const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  if (is_file) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
  }
  if (!S_ISDIR(st.st_mode)) return std::nullopt;
  // Links are not followed; only regular files have a size to add.
  return zelto_fsops::check::tree_size(path);
}

}  // namespace zelto_dup::verify
