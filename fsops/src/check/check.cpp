#include "zelto_fsops/check/check.hpp"

#include "plan_state.hpp"
#include "where.hpp"
#include "zelto_fsops/ops.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_platform/files.hpp>
#include <zelto_scan/volumes.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zelto_fsops::check {

namespace {

namespace files = zelto_platform::files;
namespace parts = zelto_base::path_parts;
namespace volumes = zelto_scan::volumes;
using volumes::Volume;
using where::placed;
using where::resolved;

// Byte needs compared as products of 64-bit figures, which need 128 bits.
__extension__ typedef unsigned __int128 Wide;

// Top-level folders of the system: the macOS ones the program was first written for and
// those of Linux. Any "/lib*" counts as well. "/" itself is protected, not all below it.
constexpr std::array<std::string_view, 14> kSystemFolders{
    "system", "usr", "bin",  "sbin", "private", "library", "boot",
    "dev",    "etc", "proc", "root", "run",     "sys",     "var"};

constexpr std::array<std::string_view, 5> kCloudWords{
    "onedrive", "icloud drive", "mobile documents", "dropbox", "google drive"};

bool system_text(std::string_view text) {
  const auto comps = parts::components(text);
  if (comps.empty() || comps[0] != "/") return false;
  if (comps.size() == 1) return true;
  const std::string_view top = comps[1];
  return top.starts_with("lib") ||
         std::find(kSystemFolders.begin(), kSystemFolders.end(), top) != kSystemFolders.end();
}

bool under_any(std::string_view text, const Options& options) {
  for (const auto& folder : options.protected_folders) {
    if (parts::starts_with(text, folder.native())) return true;
    if (const auto real = resolved(folder); real && parts::starts_with(text, *real)) return true;
  }
  return false;
}

std::string lossy(const Path& p) {
  return zelto_base::path_text::lossy(p.native());
}

std::string lower_ascii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// A protected folder at or below the path: moving the path would take it along. Both sides
// as written and where they lead, the path's own last link not followed.
bool holds_protected(const Path& path, const Options& options) {
  const std::string& text = path.native();
  const std::string at = placed(path);
  for (const auto& folder : options.protected_folders) {
    const auto real = resolved(folder);
    for (const std::string* f : {&folder.native(), real ? &*real : nullptr}) {
      if (f == nullptr) continue;
      if (parts::starts_with(*f, text) || parts::starts_with(*f, at)) return true;
    }
  }
  return false;
}

// The destination is the source itself or lies inside it, as written or where it leads.
bool inside_source(const Path& src, const Path& dst) {
  if (parts::starts_with(dst.native(), src.native())) return true;
  const auto real = resolved(dst);
  return real && parts::starts_with(*real, placed(src));
}

// The destination, its links on the way resolved, leaves the folder.
bool leaves(const Path& dst, const Path& folder) {
  if (!parts::starts_with(dst.native(), folder.native())) return true;
  const auto real_folder = resolved(folder);
  const auto real = resolved(dst);
  return !real_folder || !real || !parts::starts_with(*real, *real_folder);
}

// What one run of the check shares between operations: the mount table, read once, the
// bytes already promised to each destination volume, and the disk as the steps so far
// leave it.
struct Context {
  const Options& options;
  std::vector<Volume> volumes;
  std::map<std::string, std::uint64_t> promised;
  PlanState state;
};

// The volume an entry lives on, looked up where its path really leads.
std::optional<Volume> volume_of(const Context& ctx, const Path& p) {
  return volumes::covering(ctx.volumes, lossy(placed(p)));
}

// The volume a new entry at `p` would be made on: that of its deepest existing folder,
// links resolved.
std::optional<Volume> volume_for(const Context& ctx, const Path& p) {
  const auto real = resolved(p);
  return volumes::covering(ctx.volumes, lossy(real.value_or(p.native())));
}

bool links_refused(const std::optional<Volume>& v) {
  return v && !volumes::fs_supports_links(v->fs_type);
}

void add(std::vector<Issue>& out, std::uint64_t index, IssueKind kind, const Path& path) {
  out.push_back(Issue{index, kind, path, {}});
}

// Room for `src` on the volume of `dst`, counting what earlier operations need there.
void check_space(Context& ctx, std::uint64_t index, const Path& src, const Path& dst,
                 const Volume& v, std::vector<Issue>& out) {
  std::uint64_t free = v.free_bytes;
  if (v.kind == volumes::VolumeKind::network && v.total_bytes == 0) {
    const auto sp = volumes::space(v.mount);
    if (!sp) return;
    free = sp->second;
  }
  std::uint64_t& promised = ctx.promised[v.mount];
  const auto from = ctx.state.on_disk(src);
  const std::uint64_t size = from ? tree_size(*from) : 0;
  const std::uint64_t needed = size > UINT64_MAX - promised ? UINT64_MAX : promised + size;
  if (!enough_room(free, needed)) {
    add(out, index, IssueKind::InsufficientSpace, dst);
    return;
  }
  promised = needed;
}

// A new entry at `to` needs a folder to go in: the deepest existing folder on its way, as
// the earlier steps leave it, must be one (a file there fails the run with "Not a
// directory").
void check_way(const Context& ctx, std::uint64_t i, const Path& to, std::vector<Issue>& out) {
  const auto at = ctx.state.existing_ancestor(to);
  if (at && !ctx.state.is_folder(*at)) add(out, i, IssueKind::DestinationExists, *at);
}

void check_confined(const Context& ctx, std::uint64_t i, const Path& to, std::vector<Issue>& out) {
  if (ctx.options.stay_inside && leaves(to, *ctx.options.stay_inside)) {
    add(out, i, IssueKind::OutsideFolder, to);
  }
}

void relocate_issues(Context& ctx, std::uint64_t i, const Relocate& r, std::vector<Issue>& out) {
  const PlanState& state = ctx.state;
  if (!state.exists(r.src)) add(out, i, IssueKind::SourceMissing, r.src);
  if (state.exists(r.dst) && !(r.mode == Mode::Move && ops::same_entry(r.src, r.dst))) {
    add(out, i, IssueKind::DestinationExists, r.dst);
  }
  const bool into_itself =
      inside_source(r.src, r.dst) && !(r.mode == Mode::Move && ops::same_entry(r.src, r.dst));
  if (into_itself) {
    add(out, i, IssueKind::DestinationInsideSource, r.dst);
  } else {
    check_way(ctx, i, r.dst, out);
  }
  // A link leaves its source where it is; every other mode takes it away.
  if (is_protected(r.src, ctx.options) ||
      (r.mode != Mode::LinkOnly && holds_protected(r.src, ctx.options))) {
    add(out, i, IssueKind::ProtectedPath, r.src);
  }
  if (is_protected(r.dst, ctx.options)) add(out, i, IssueKind::ProtectedPath, r.dst);
  check_confined(ctx, i, r.dst, out);
  const bool leaves_link =
      r.mode == Mode::LinkOnly || r.mode == Mode::MoveAndLink || r.mode == Mode::CopyVerifyAndLink;
  if (leaves_link) {
    if (is_cloud_synced(r.src)) add(out, i, IssueKind::CloudSynced, r.src);
    if (is_cloud_synced(r.dst)) add(out, i, IssueKind::CloudSynced, r.dst);
  }
  const auto src_vol = volume_of(ctx, state.on_disk(r.src).value_or(r.src));
  const auto dst_vol = volume_for(ctx, r.dst);
  if (r.mode == Mode::LinkOnly && links_refused(dst_vol)) {
    add(out, i, IssueKind::LinksUnsupported, r.dst);
  }
  if ((r.mode == Mode::MoveAndLink || r.mode == Mode::CopyVerifyAndLink) &&
      links_refused(volume_of(ctx, r.src))) {
    add(out, i, IssueKind::LinksUnsupported, r.src);
  }
  bool writes = false;
  if (r.mode == Mode::Move || r.mode == Mode::MoveAndLink) {
    writes = src_vol && dst_vol && !parts::same(src_vol->mount, dst_vol->mount);
  } else if (r.mode == Mode::CopyVerify || r.mode == Mode::CopyVerifyAndLink) {
    writes = dst_vol.has_value();
  }
  if (writes) check_space(ctx, i, r.src, r.dst, *dst_vol, out);
}

void rename_issues(Context& ctx, std::uint64_t i, const Rename& r, std::vector<Issue>& out) {
  const PlanState& state = ctx.state;
  if (!state.exists(r.src)) add(out, i, IssueKind::SourceMissing, r.src);
  if (invalid_name(r.new_name)) {
    add(out, i, IssueKind::InvalidName, r.src);
  } else {
    const Path to = renamed(r.src, r.new_name);
    if (state.exists(to) && !ops::same_entry(r.src, to)) {
      add(out, i, IssueKind::DestinationExists, to);
    }
    check_confined(ctx, i, to, out);
  }
  if (is_protected(r.src, ctx.options) || holds_protected(r.src, ctx.options)) {
    add(out, i, IssueKind::ProtectedPath, r.src);
  }
}

void replace_issues(Context& ctx, std::uint64_t i, const ReplaceWithLink& r,
                    std::vector<Issue>& out) {
  const PlanState& state = ctx.state;
  if (!state.exists(r.src)) add(out, i, IssueKind::SourceMissing, r.src);
  if (!state.exists(r.target)) add(out, i, IssueKind::SourceMissing, r.target);
  if (state.exists(r.hold)) add(out, i, IssueKind::DestinationExists, r.hold);
  if (inside_source(r.src, r.hold)) add(out, i, IssueKind::DestinationInsideSource, r.hold);
  if (is_protected(r.src, ctx.options) || holds_protected(r.src, ctx.options)) {
    add(out, i, IssueKind::ProtectedPath, r.src);
  }
  for (const Path* p : {&r.hold, &r.target}) {
    if (is_protected(*p, ctx.options)) add(out, i, IssueKind::ProtectedPath, *p);
  }
  if (is_cloud_synced(r.src)) add(out, i, IssueKind::CloudSynced, r.src);
  const auto src_vol = volume_of(ctx, r.src);
  if (links_refused(src_vol)) add(out, i, IssueKind::LinksUnsupported, r.src);
  // A link to a file on another volume breaks when that volume is away.
  const auto target = files::lstat(state.on_disk(r.target).value_or(r.target));
  if (target && target->type == files::Type::file) {
    const auto target_vol = volume_of(ctx, state.on_disk(r.target).value_or(r.target));
    if (src_vol && target_vol && !parts::same(src_vol->mount, target_vol->mount)) {
      add(out, i, IssueKind::LinksUnsupported, r.src);
    }
  }
}

}  // namespace

bool is_protected(const Path& path, const Options& options) {
  const std::string_view text = path.native();
  if (system_text(text) || under_any(text, options)) return true;
  const auto real = resolved(path);
  return real && (system_text(*real) || under_any(*real, options));
}

bool is_cloud_synced(const Path& path) {
  const std::string text = lower_ascii(lossy(path));
  return std::any_of(kCloudWords.begin(), kCloudWords.end(),
                     [&](std::string_view w) { return text.find(w) != std::string::npos; });
}

bool enough_room(std::uint64_t free, std::uint64_t needed) {
  return static_cast<Wide>(free) * 10 >= static_cast<Wide>(needed) * 11;
}

bool invalid_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return true;
  return name.find_first_of(std::string_view("/\\:*?\"<>|\0", 10)) != std::string_view::npos;
}

std::vector<Issue> check_ops(const std::vector<Op>& ops, const Options& options) {
  std::vector<Issue> out;
  if (ops.empty()) return out;
  Context ctx{options, volumes::mounted(), {}, {}};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (const auto* r = std::get_if<Relocate>(&ops[i])) {
      relocate_issues(ctx, i, *r, out);
    } else if (const auto* n = std::get_if<Rename>(&ops[i])) {
      rename_issues(ctx, i, *n, out);
    } else {
      replace_issues(ctx, i, std::get<ReplaceWithLink>(ops[i]), out);
    }
    ctx.state.add(ops[i]);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Issue& a, const Issue& b) { return a.op_index < b.op_index; });
  return out;
}

}  // namespace zelto_fsops::check
