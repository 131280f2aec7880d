/*
 * Adds up the sizes of the files below a path without counting links or the folders' own sizes. A
 * missing path or a link gives 0, a single file its own size. Folders wait on an explicit stack of
 * paths, so depth costs neither recursion nor open descriptors.
 */
#include "zelto_fsops/check/check.hpp"

#include <zelto_platform/dirbulk.hpp>
#include <zelto_platform/files.hpp>

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace zelto_fsops::check {

std::uint64_t tree_size(const Path& path) {
  namespace files = zelto_platform::files;
  const auto top = files::lstat(path);
  if (!top || top->type == files::Type::link) return 0;
  if (top->type != files::Type::folder) return top->size;
  std::uint64_t total = 0;
  std::vector<std::string> stack{path.native()};
  zelto_platform::DirReader reader;
  while (!stack.empty()) {
    const std::string folder = std::move(stack.back());
    stack.pop_back();
    auto fd = zelto_platform::open_dir(folder, false);
    // A folder that cannot be opened adds nothing and the walk goes on; the caller gets a sum, not
    // an error.
    if (!fd) continue;
    for (;;) {
      auto batch = reader.next(fd->get());
      if (!batch || batch->empty()) break;
      for (const auto& rec : *batch) {
        if (rec.name == "." || rec.name == "..") continue;
        std::uint8_t type = rec.type;
        std::uint64_t size = 0;
        bool sized = false;
        if (type == DT_UNKNOWN || type == DT_REG) {
          const auto st = zelto_platform::stat_at(fd->get(), rec.name.data());
          // Without a stat an unknown entry might be a folder or a link, so it is skipped.
          if (!st && type == DT_UNKNOWN) continue;
          if (st) {
            // The stat's type replaces the listed one, so an unknown entry that proves to be a
            // folder is still walked.
            type = IFTODT(st->mode);
            size = st->size;
            sized = true;
          }
        }
        if (type == DT_LNK) continue;
        if (type == DT_DIR) {
          stack.push_back(folder + "/" + std::string(rec.name));
          continue;
        }
        if (!sized) {
          const auto st = zelto_platform::stat_at(fd->get(), rec.name.data());
          size = st ? st->size : 0;
        }
        total += size;
      }
    }
  }
  return total;
}

}  // namespace zelto_fsops::check
