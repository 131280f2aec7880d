#include "zelto_fsops/check/check.hpp"

#include "zelto_fsops/ops.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_platform/files.hpp>
#include <zelto_scan/volumes.hpp>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zelto_fsops::check {

namespace {

namespace files = zelto_platform::files;
namespace parts = zelto_base::path_parts;
namespace volumes = zelto_scan::volumes;
using volumes::Volume;

// Byte needs compared as products of 64-bit figures, which need 128 bits.
__extension__ typedef unsigned __int128 Wide;

// Top-level folders of the system: the macOS ones the program was first written for and
// those of Linux. Any "/lib*" counts as well. "/" itself is protected, not all below it.
constexpr std::array<std::string_view, 14> kSystemFolders{
    "system", "usr", "bin",  "sbin", "private", "library", "boot",
    "dev",    "etc", "proc", "root", "run",     "sys",     "var"};

constexpr std::array<std::string_view, 5> kCloudWords{
    "onedrive", "icloud drive", "mobile documents", "dropbox", "google drive"};

bool present(const Path& p) {
  return files::lstat(p).has_value();
}

bool system_text(std::string_view text) {
  const auto comps = parts::components(text);
  if (comps.empty() || comps[0] != "/") return false;
  if (comps.size() == 1) return true;
  const std::string_view top = comps[1];
  return top.starts_with("lib") ||
         std::find(kSystemFolders.begin(), kSystemFolders.end(), top) != kSystemFolders.end();
}

std::optional<std::string> real_path(const std::string& p) {
  std::unique_ptr<char, decltype(&std::free)> r(::realpath(p.empty() ? "." : p.c_str(), nullptr),
                                                &std::free);
  if (!r) return std::nullopt;
  return std::string(r.get());
}

// Where the path really leads: its deepest existing ancestor resolved, with the rest of
// the path put back on and any ".." in that rest taken back lexically.
std::optional<std::string> resolved(const Path& path) {
  const std::string_view text = path.native();
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const auto comps = parts::components(text);
  for (std::size_t k = comps.size(); k > 0; --k) {
    std::string prefix;
    for (std::size_t i = 0; i < k; ++i) prefix = parts::join(prefix, comps[i]);
    auto base = real_path(prefix);
    if (!base) continue;
    std::vector<std::string> out;
    for (const auto c : parts::components(*base)) out.emplace_back(c);
    for (std::size_t i = k; i < comps.size(); ++i) {
      if (comps[i] == "..") {
        if (out.size() > 1) out.pop_back();
      } else if (comps[i] != ".") {
        out.emplace_back(comps[i]);
      }
    }
    std::string joined;
    for (const auto& c : out) joined = parts::join(joined, c);
    return joined;
  }
  return real_path(".");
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

// What one run of the check shares between operations: the mount table, read once, and
// the bytes already promised to each destination volume.
struct Context {
  const Options& options;
  std::vector<Volume> volumes;
  std::map<std::string, std::uint64_t> promised;
};

std::optional<Volume> volume_of(const Context& ctx, const Path& p) {
  return volumes::covering(ctx.volumes, lossy(p));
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
  const std::uint64_t size = tree_size(src);
  const std::uint64_t needed = size > UINT64_MAX - promised ? UINT64_MAX : promised + size;
  if (!enough_room(free, needed)) {
    add(out, index, IssueKind::InsufficientSpace, dst);
    return;
  }
  promised = needed;
}

void relocate_issues(Context& ctx, std::uint64_t i, const Relocate& r, std::vector<Issue>& out) {
  if (!present(r.src)) add(out, i, IssueKind::SourceMissing, r.src);
  if (present(r.dst) && !(r.mode == Mode::Move && ops::same_entry(r.src, r.dst))) {
    add(out, i, IssueKind::DestinationExists, r.dst);
  }
  if (is_protected(r.src, ctx.options)) add(out, i, IssueKind::ProtectedPath, r.src);
  if (is_protected(r.dst, ctx.options)) add(out, i, IssueKind::ProtectedPath, r.dst);
  const bool leaves_link =
      r.mode == Mode::LinkOnly || r.mode == Mode::MoveAndLink || r.mode == Mode::CopyVerifyAndLink;
  if (leaves_link) {
    if (is_cloud_synced(r.src)) add(out, i, IssueKind::CloudSynced, r.src);
    if (is_cloud_synced(r.dst)) add(out, i, IssueKind::CloudSynced, r.dst);
  }
  const auto src_vol = volume_of(ctx, r.src);
  const auto dst_vol = volume_of(ctx, r.dst);
  if (r.mode == Mode::LinkOnly && links_refused(dst_vol)) {
    add(out, i, IssueKind::LinksUnsupported, r.dst);
  }
  if ((r.mode == Mode::MoveAndLink || r.mode == Mode::CopyVerifyAndLink) &&
      links_refused(src_vol)) {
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
  if (!present(r.src)) add(out, i, IssueKind::SourceMissing, r.src);
  if (invalid_name(r.new_name)) {
    add(out, i, IssueKind::InvalidName, r.src);
  } else {
    const Path to = renamed(r.src, r.new_name);
    if (present(to) && !ops::same_entry(r.src, to)) add(out, i, IssueKind::DestinationExists, to);
  }
  if (is_protected(r.src, ctx.options)) add(out, i, IssueKind::ProtectedPath, r.src);
}

void replace_issues(Context& ctx, std::uint64_t i, const ReplaceWithLink& r,
                    std::vector<Issue>& out) {
  if (!present(r.src)) add(out, i, IssueKind::SourceMissing, r.src);
  if (!present(r.target)) add(out, i, IssueKind::SourceMissing, r.target);
  if (present(r.hold)) add(out, i, IssueKind::DestinationExists, r.hold);
  for (const Path* p : {&r.src, &r.hold, &r.target}) {
    if (is_protected(*p, ctx.options)) add(out, i, IssueKind::ProtectedPath, *p);
  }
  if (is_cloud_synced(r.src)) add(out, i, IssueKind::CloudSynced, r.src);
  const auto src_vol = volume_of(ctx, r.src);
  if (links_refused(src_vol)) add(out, i, IssueKind::LinksUnsupported, r.src);
  // A link to a file on another volume breaks when that volume is away.
  const auto target = files::lstat(r.target);
  if (target && target->type == files::Type::file) {
    const auto target_vol = volume_of(ctx, r.target);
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
  Context ctx{options, volumes::mounted(), {}};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (const auto* r = std::get_if<Relocate>(&ops[i])) {
      relocate_issues(ctx, i, *r, out);
    } else if (const auto* n = std::get_if<Rename>(&ops[i])) {
      rename_issues(ctx, i, *n, out);
    } else {
      replace_issues(ctx, i, std::get<ReplaceWithLink>(ops[i]), out);
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Issue& a, const Issue& b) { return a.op_index < b.op_index; });
  return out;
}

}  // namespace zelto_fsops::check
