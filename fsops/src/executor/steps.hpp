// Helpers shared by running, undoing and recovering steps.
#pragma once

#include "../ops/common.hpp"
#include "zelto_fsops/fs_error.hpp"
#include "zelto_fsops/op.hpp"

#include <expected>

namespace zelto_fsops::steps {

namespace files = zelto_platform::files;
using ops::detail::display;

// The relocation with both paths made absolute (never resolving links).
inline std::expected<Relocate, Error> absolute(const Relocate& r) {
  auto src = ops::absolute(r.src);
  if (!src) return std::unexpected(src.error());
  auto dst = ops::absolute(r.dst);
  if (!dst) return std::unexpected(dst.error());
  return Relocate{r.mode, std::move(*src), std::move(*dst)};
}

inline std::expected<ReplaceWithLink, Error> absolute(const ReplaceWithLink& w) {
  auto src = ops::absolute(w.src);
  if (!src) return std::unexpected(src.error());
  auto hold = ops::absolute(w.hold);
  if (!hold) return std::unexpected(hold.error());
  auto target = ops::absolute(w.target);
  if (!target) return std::unexpected(target.error());
  return ReplaceWithLink{std::move(*src), std::move(*hold), std::move(*target)};
}

inline bool copies(Mode m) {
  return m == Mode::CopyVerify || m == Mode::CopyVerifyAndLink;
}
inline bool links_back(Mode m) {
  return m == Mode::MoveAndLink || m == Mode::CopyVerifyAndLink;
}

// Present without following a final link.
inline bool present(const Path& p) {
  return p.native().find('\0') == std::string::npos && files::lstat(p).has_value();
}

// Succeeds when a symbolic link stands at p: the system's error when nothing does,
// "링크가 아닙니다: {}" when something else does.
inline std::expected<void, Error> expect_link(const Path& p) {
  if (auto e = ops::detail::nul_in({&p})) return std::unexpected(*e);
  const auto m = files::lstat(p);
  if (!m) return std::unexpected(Error::system_at(m.error(), display(p)));
  if (m->type != files::Type::link)
    return std::unexpected(Error::other("링크가 아닙니다: " + display(p)));
  return {};
}

// Succeeds when something stands at p, else the system's error.
inline std::expected<void, Error> expect_present(const Path& p) {
  if (auto e = ops::detail::nul_in({&p})) return std::unexpected(*e);
  if (const auto m = files::lstat(p); !m) {
    return std::unexpected(Error::system_at(m.error(), display(p)));
  }
  return {};
}

inline FsError op_failed(std::uint64_t index, Error e) {
  return FsError{FsError::OpFailed{index, std::move(e)}};
}
inline FsError journal_failed(Error e) {
  return FsError{FsError::Journal{std::move(e)}};
}

}  // namespace zelto_fsops::steps
