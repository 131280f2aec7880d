/*
 * Holds the scanned folders in a flat vector, where each folder names its parent by index, and
 * gives each a signature over the names and sizes of what lies below it. `add` collects files and
 * folders one at a time; `roll_up` then runs once, from the last folder to the root, to finish
 * signatures and totals. File contents play no part, so equal signatures make folders candidates
 * and not proven copies.
 */
#include "zelto_dup/tree.hpp"

#include "frame.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace zelto_dup::tree {
namespace {

namespace blake3 = zelto_base::blake3;
using zelto_base::path_parts::components;

using zelto_base::text::ascii_iequal;

struct Marker {
  std::string_view name;
  std::uint8_t bit;
};

constexpr std::array<Marker, 8> kMarkers{{
    {"package.json", kPackageJson},
    {"Cargo.toml", kCargoToml},
    {"pyvenv.cfg", kPyvenvCfg},
    {"build.gradle", kGradle},
    {"build.gradle.kts", kGradle},
    {"settings.gradle", kGradle},
    {"settings.gradle.kts", kGradle},
    {"Podfile", kPodfile},
}};

std::optional<std::uint64_t> later(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::max(*a, *b);
}

// One text per component list, so that equal paths in any spelling share it.
std::string key_of(const std::vector<std::string_view>& parts, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += parts[i];
    // The closing slash keeps the parts a, b (a/b/) apart from the single part ab (ab/).
    out += '/';
  }
  return out;
}

}  // namespace

std::uint8_t marker_of(std::string_view name) {
  for (const auto& m : kMarkers) {
    if (ascii_iequal(name, m.name)) return m.bit;
  }
  return 0;
}

u128 file_digest(std::string_view lower_name, std::uint64_t size) {
  blake3::Hasher h;
  // The tags f, d and c keep the hashes of files, folders and named sub-folders from coinciding
  // when their other fields are alike.
  frame::field(h, "f");
  frame::field(h, lower_name);
  frame::field(h, frame::le64(size));
  return frame::first128(h.finalize());
}

Context::Context(std::vector<std::string> holding, std::uint64_t threshold)
    : holding_(std::move(holding)), threshold_(threshold) {
  for (const auto& h : holding_) {
    const auto parts = components(h);
    // Each leading part of the path gets a key: for a, b, c these are a/, a/b/ and a/b/c/. One
    // lookup then tells whether a folder is a holding folder or lies above one.
    for (std::size_t n = 1; n <= parts.size(); ++n) keys_.insert(key_of(parts, n));
  }
}

bool Context::reaches_hold(std::string_view path) const {
  if (keys_.empty()) return false;
  const auto parts = components(path);
  return keys_.contains(key_of(parts, parts.size()));
}

Tree::Tree(std::string root, const Context& context) : root_(std::move(root)) {
  Dir r;
  r.name = root_;
  r.blocked = context.reaches_hold(root_);
  dirs_.push_back(std::move(r));
}

void Tree::add(std::uint32_t parent, const zelto_scan::Entry& entry, const Context& context,
               std::vector<Pending>& pending) {
  if (entry.is_link) return;
  if (entry.is_dir) {
    // A folder left out here makes the parent's content incomplete, so the parent is blocked;
    // `roll_up` carries that to the folders above.
    if (ascii_iequal(entry.name, ".zelto-hold") || dirs_.size() >= kMaxDirs) {
      dirs_[parent].blocked = true;
      return;
    }
    ++dir_count_;
    Dir d;
    d.name = std::string(entry.name);
    d.parent = parent;
    std::string path = entry.path();
    d.blocked = context.reaches_hold(path);
    dirs_.push_back(std::move(d));
    pending.push_back({std::move(path), static_cast<std::uint32_t>(dirs_.size() - 1)});
    return;
  }
  ++files_;
  bytes_ += entry.size;
  Dir& p = dirs_[parent];
  ++p.files;
  ++p.total_files;
  p.bytes += entry.size;
  p.newest = later(p.newest, entry.modified);
  p.markers |= marker_of(entry.name);
  const std::string lower = zelto_base::text::lower(zelto_base::path_text::lossy(entry.name));
  // Adding, with wrap-around at 128 bits, makes the order of the files irrelevant, and unlike XOR
  // it does not let two equal digests cancel out, as for A and a of one size.
  p.sig += file_digest(lower, entry.size);
  if (entry.size != 0 && entry.size >= context.threshold()) {
    big_.push_back({entry.modified, std::string(entry.name), entry.size, parent});
  }
}

void Tree::roll_up() {
  struct Children {
    u128 sum = 0;
    std::uint32_t count = 0;
  };
  std::vector<Children> side(dirs_.size());
  // Children were added after their parent and have higher indexes, so going down means that
  // side[i] and the totals of a folder are complete when its turn comes. A second run would count
  // sub-folders twice.
  for (std::size_t i = dirs_.size(); i-- > 0;) {
    Dir& d = dirs_[i];
    blake3::Hasher h;
    frame::field(h, "d");
    frame::field(h, frame::le128(d.sig));
    frame::field(h, frame::le64(d.files));
    frame::field(h, frame::le128(side[i].sum));
    const std::uint32_t count = side[i].count;
    const std::array<std::uint8_t, 4> count_le{
        static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
        static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    frame::field(h, count_le);
    d.sig = frame::first128(h.finalize());
    if (i == 0) break;

    blake3::Hasher c;
    // The folder's own name goes into its parent's sum and not into its own signature, so folders
    // with different names and the same content get equal signatures.
    frame::field(c, "c");
    frame::field(c, zelto_base::text::lower(zelto_base::path_text::lossy(d.name)));
    frame::field(c, frame::le128(d.sig));
    Children& up = side[d.parent];
    up.sum += frame::first128(c.finalize());
    ++up.count;
    Dir& p = dirs_[d.parent];
    p.total_files += d.total_files;
    p.bytes += d.bytes;
    p.newest = later(p.newest, d.newest);
    if (d.blocked) p.blocked = true;
  }
}

std::string Tree::path(std::uint32_t index) const {
  std::vector<std::uint32_t> chain;
  for (std::uint32_t i = index; i != 0; i = dirs_[i].parent) chain.push_back(i);
  std::string out = root_;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    out = zelto_base::path_parts::join(out, dirs_[*it].name);
  }
  return out;
}

std::string Tree::file_path(const BigFile& file) const {
  return zelto_base::path_parts::join(path(file.dir), file.name);
}

}  // namespace zelto_dup::tree
