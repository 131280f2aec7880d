// Helpers shared by the primitives' files.
#pragma once

#include "zelto_fsops/error.hpp"
#include "zelto_fsops/ops.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_platform/files.hpp>

#include <initializer_list>
#include <optional>
#include <string>

namespace zelto_fsops::ops::detail {

namespace files = zelto_platform::files;

inline std::string display(const Path& p) {
  return zelto_base::path_text::lossy(p.native());
}

// The system's error about the path it failed on.
inline Error sys(int code, const Path& p) {
  return Error::system_at(code, display(p));
}

// kNulInPath when one of the paths holds a NUL byte.
inline std::optional<Error> nul_in(std::initializer_list<const Path*> paths) {
  for (const Path* p : paths) {
    if (p->native().find('\0') != std::string::npos) return Error::other(kNulInPath);
  }
  return std::nullopt;
}

// The path without its last component, as text ("/a" for "/a/b/", "" for "a"); none for
// "/" and "".
std::optional<Path> parent_of(const Path& p);

// Creates the missing folders of `folder` (0777 before the umask), accepting those that
// exist.
Result make_folders(const Path& folder);

// make_folders of the parent, when there is one.
Result make_parent(const Path& p);

// `p` with its last name replaced by prefix + name + suffix.
Path sibling_named(const Path& p, std::string_view prefix, std::string_view suffix);

}  // namespace zelto_fsops::ops::detail
