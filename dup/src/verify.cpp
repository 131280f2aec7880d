#include "zelto_dup/verify.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_platform/dirbulk.hpp>

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace zelto_dup::verify {

std::optional<std::uint64_t> size_of(bool is_file, const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  if (is_file) {
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
  }
  if (!S_ISDIR(st.st_mode)) return std::nullopt;
  std::uint64_t total = 0;
  zelto_platform::DirReader reader;
  std::vector<std::string> stack{path};
  while (!stack.empty()) {
    const std::string folder = std::move(stack.back());
    stack.pop_back();
    auto fd = zelto_platform::open_dir(folder, /*follow_last=*/false);
    if (!fd) continue;
    for (;;) {
      auto batch = reader.next(fd->get());
      if (!batch || batch->empty()) break;
      for (const auto& rec : *batch) {
        if (rec.name == "." || rec.name == "..") continue;
        std::uint32_t type = 0;
        std::optional<zelto_platform::EntryStatus> status;
        if (rec.type != DT_UNKNOWN) {
          type = DTTOIF(rec.type);
        } else {
          auto s = zelto_platform::stat_at(fd->get(), rec.name.data());
          if (!s) continue;
          status = *s;
          type = s->mode & S_IFMT;
        }
        if (S_ISDIR(type)) {
          stack.push_back(zelto_base::path_parts::join(folder, rec.name));
        } else if (S_ISREG(type)) {
          if (!status) {
            auto s = zelto_platform::stat_at(fd->get(), rec.name.data());
            if (!s || !S_ISREG(s->mode)) continue;
            status = *s;
          }
          total += status->size;
        }
      }
    }
  }
  return total;
}

}  // namespace zelto_dup::verify
