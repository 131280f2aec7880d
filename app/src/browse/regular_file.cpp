/*
 * Tells regular files from other paths and reads the first bytes of a file together with its size,
 * passing errors on unchanged.
 */
#include "zelto_desktop_lib/browse/regular_file.hpp"

#include <zelto_base/file_read.hpp>

#include <sys/stat.h>

namespace zelto_desktop_lib::browse {

bool is_regular_file(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts; a failed stat gives false.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const std::error_code& not_regular_error() {
  return zelto_base::file_read::not_regular();
}

std::expected<FilePrefix, std::error_code> read_prefix(int dir_fd, const char* name,
                                                       std::size_t limit, bool follow_links) {
  using zelto_base::file_read::Links;
  // With follow_links false a link is refused instead of being read through.
  auto head = zelto_base::file_read::head_at(dir_fd, name, limit,
                                             follow_links ? Links::follow : Links::refuse);
  if (!head) return std::unexpected(head.error());
  return FilePrefix{std::move(head->bytes), head->size};
}

}  // namespace zelto_desktop_lib::browse
