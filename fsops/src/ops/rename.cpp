#include "common.hpp"

namespace zelto_fsops::ops {

using namespace detail;

namespace {

Result rename_once(const Path& from, const Path& to) {
  auto r = files::rename_noreplace(from, to);
  if (r) return {};
  // Something took `to` since it was looked at: still never replaced.
  if (r.error() == EEXIST) return std::unexpected(Error::exists("이미 있습니다: " + display(to)));
  return std::unexpected(sys(r.error(), from));
}

}  // namespace

Result rename_checked(const Path& from, const Path& to) {
  if (auto e = nul_in({&from, &to})) return std::unexpected(*e);
  if (files::lstat(to) && !same_entry(from, to)) {
    return std::unexpected(Error::exists("이미 있습니다: " + display(to)));
  }
  if (!case_only(from, to)) return rename_once(from, to);
  // Names that differ only in letter case go through a temporary name, so that a volume
  // that folds case still takes the new spelling.
  const Path temp = case_temp(from);
  if (files::lstat(temp)) {
    return std::unexpected(Error::exists("임시 이름이 이미 있습니다: " + display(temp)));
  }
  if (auto r = rename_once(from, temp); !r) return r;
  if (auto r = rename_once(temp, to); !r) {
    (void)files::rename_noreplace(temp, from);
    return r;
  }
  return {};
}

}  // namespace zelto_fsops::ops
