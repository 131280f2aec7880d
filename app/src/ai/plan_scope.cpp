/*
 * Puts the user's name back into the paths of a plan and checks that its sources stay inside the
 * scanned folders. unmask_plan belongs before check_scope_in, which would otherwise compare the
 * mask as plain text. The check first compares paths as written, then again with the links in the
 * parent folder resolved.
 */
#include "zelto_desktop_lib/ai/plan_scope.hpp"

#include <zelto_ai/plan_reply.hpp>
#include <zelto_base/path_parts.hpp>
#include <zelto_base/text.hpp>

#include <algorithm>

namespace zelto_desktop_lib::ai {

namespace {

namespace fs = std::filesystem;
namespace parts = zelto_base::path_parts;

void unmask(fs::path& path, std::string_view user) {
  path = zelto_base::text::replace_all(path.native(), "{USER}", user);
}

// The path with every link resolved as far as it exists; lexically cleaned when even that
// fails.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  fs::path out = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : out;
}

}  // namespace

void unmask_plan(zelto_fsops::Plan& plan, std::string_view user) {
  // With an empty name /home/{USER}/x would become /home//x, so the marks are left in place.
  if (user.empty()) return;
  for (auto& op : plan.ops) {
    std::visit(
        [&](auto& o) {
          using T = std::decay_t<decltype(o)>;
          // All operations have a src. The other paths exist only on certain types, which is why
          // if constexpr is needed; a new operation with more paths needs its own line here.
          unmask(o.src, user);
          if constexpr (std::is_same_v<T, zelto_fsops::Relocate>) unmask(o.dst, user);
          if constexpr (std::is_same_v<T, zelto_fsops::ReplaceWithLink>) {
            unmask(o.hold, user);
            unmask(o.target, user);
          }
        },
        op);
  }
}

std::expected<void, zelto_ai::AiError> check_scope_in(const zelto_fsops::Plan& plan,
                                                      const std::vector<fs::path>& scan_roots,
                                                      const std::vector<fs::path>& mount_points) {
  std::vector<fs::path> allowed = scan_roots;
  allowed.insert(allowed.end(), mount_points.begin(), mount_points.end());
  // Mount points count as allowed places only in this call; a source must also lie under a scan
  // root, as checked below.
  if (auto valid = zelto_ai::validate_plan(plan, allowed); !valid) return valid;

  std::vector<fs::path> real_roots;
  for (const auto& r : scan_roots) real_roots.push_back(resolved(r));
  for (const auto& op : plan.ops) {
    const std::string& src = zelto_fsops::source(op).native();
    const auto root = std::find_if(scan_roots.begin(), scan_roots.end(), [&](const fs::path& r) {
      return !r.empty() && parts::starts_with(src, r.native());
    });
    if (root == scan_roots.end()) return std::unexpected(zelto_ai::AiError::plan_outside(src));
    // A root itself passes here, because its parent lies outside the root and would fail the next
    // check.
    if (parts::same(src, root->native())) continue;
    const auto parent = parts::before_name(src);
    // Only the parent is resolved, so for a source that is itself a link its own place counts and
    // not its target. With root /data and a link /data/out to /etc, the source /data/out/x has the
    // real parent /etc and is refused.
    const fs::path real_parent = resolved(parent ? fs::path(*parent) : fs::path(src));
    // Compares with the resolved roots, so a root that is reached through a link still matches.
    const bool kept = std::any_of(real_roots.begin(), real_roots.end(), [&](const fs::path& r) {
      return parts::starts_with(real_parent.native(), r.native());
    });
    if (!kept) return std::unexpected(zelto_ai::AiError::plan_outside(src));
  }
  return {};
}

}  // namespace zelto_desktop_lib::ai
