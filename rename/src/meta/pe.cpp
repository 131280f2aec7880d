/*
 * Reads the product name, company and version number of a Windows executable. read() locates the
 * version resource by following the headers, the section table and three levels of resource
 * directories, and version_info() then parses that block as a tree of nested nodes. The two halves
 * share nothing but the byte string passed between them. In the first half offsets are positions
 * in the file, in the second they count from the start of the block.
 */
#include "zelto_rename/meta/pe.hpp"

#include "../text.hpp"
#include "bytes.hpp"

#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

namespace zelto_rename::meta::pe {

namespace {

using bytes::le16;
using bytes::le32;

constexpr std::uint16_t kMostSections = 96;
constexpr std::uint16_t kMostOptionalHeader = 4096;
constexpr std::uint32_t kMostEntries = 4096;
constexpr std::uint32_t kMostResource = 256u << 10;
constexpr std::uint32_t kVersionResource = 16;
constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr std::uint32_t kFixedInfo = 0xFEEF04BDu;

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays.
std::size_t align4(std::size_t at) {
  return (at + 3) & ~std::size_t{3};
}

// UTF-16LE code units, cut at the first zero unit, as UTF-8 (unpaired halves replaced).
std::string utf16(std::string_view b) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
    const char16_t u = le16(b, i);
    if (u == 0) break;
    units.push_back(u);
  }
  if (units.empty()) return {};
  // Three bytes per unit is the worst case, since a surrogate pair spends two units on four bytes,
  // so the conversion cannot run out of room.
  std::string out(units.size() * 3, '\0');
  std::int32_t len = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &len, units.data(),
                     static_cast<std::int32_t>(units.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(len));
  return out;
}

struct Section {
  std::uint32_t address = 0;
  std::uint32_t length = 0;
  std::uint32_t raw = 0;
};

// Maps an address in the loaded image to a position in the file. With a section at 0x3000 stored
// at 0x1A00, address 0x3010 gives 0x1A10. The `>=` test must come first because the difference is
// unsigned.
std::optional<std::uint64_t> file_offset(const std::vector<Section>& sections, std::uint32_t rva) {
  for (const auto& s : sections) {
    if (rva >= s.address && rva - s.address < s.length)
      return std::uint64_t{s.raw} + (rva - s.address);
  }
  return std::nullopt;
}

// The entry of one resource directory: the one with `id`, or the first when `id` is none.
std::optional<std::uint32_t> directory_entry(const Source& file, std::uint64_t at,
                                             std::optional<std::uint32_t> id) {
  const auto head = file.read(at, 16);
  if (!head) return std::nullopt;
  // Named and numbered entries are counted separately but lie in one table of 8-byte records. The
  // limit on their sum keeps the read below at 32 KiB or less.
  const std::uint32_t count = std::uint32_t{le16(*head, 12)} + le16(*head, 14);
  if (count < 1 || count > kMostEntries) return std::nullopt;
  const auto entries = file.read(at + 16, count * 8);
  if (!entries) return std::nullopt;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!id || le32(*entries, i * 8) == *id) return le32(*entries, i * 8 + 4);
  }
  return std::nullopt;
}

std::optional<std::string> version_resource(const Source& file) {
  const auto dos = file.read(0, 64);
  if (!dos || !dos->starts_with("MZ")) return std::nullopt;
  const std::uint64_t pe_at = le32(*dos, 60);
  const auto head = file.read(pe_at, 24);
  if (!head || std::string_view(*head).substr(0, 4) != std::string_view("PE\0\0", 4)) {
    return std::nullopt;
  }
  const std::uint16_t count = le16(*head, 6);
  const std::uint16_t optional_size = le16(*head, 20);
  if (count < 1 || count > kMostSections || optional_size > kMostOptionalHeader)
    return std::nullopt;

  const auto opt = file.read(pe_at + 24, optional_size);
  if (!opt || opt->size() < 2) return std::nullopt;
  // The 32-bit and 64-bit header formats put the directory table at different offsets. With
  // another magic number `dirs` stays 0 and the file is refused.
  std::size_t dirs = 0;
  if (le16(*opt, 0) == 0x10b) dirs = 96;
  if (le16(*opt, 0) == 0x20b) dirs = 112;
  if (dirs == 0 || opt->size() < dirs + 3 * 8) return std::nullopt;
  // The number of directories is stored just before the table. Resources are the third, so a
  // smaller count means there are none, whatever bytes follow.
  if (le32(*opt, dirs - 4) < 3) return std::nullopt;
  const std::uint32_t resource_rva = le32(*opt, dirs + 2 * 8);
  if (resource_rva == 0) return std::nullopt;

  const auto table = file.read(pe_at + 24 + optional_size, std::size_t{count} * 40);
  if (!table) return std::nullopt;
  std::vector<Section> sections;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t s = i * 40;
    // The longer of the size in memory and the size on disk is taken, so an address covered by
    // either one is found.
    sections.push_back({le32(*table, s + 12), std::max(le32(*table, s + 8), le32(*table, s + 16)),
                        le32(*table, s + 20)});
  }

  const auto root = file_offset(sections, resource_rva);
  if (!root) return std::nullopt;
  const auto types = directory_entry(file, *root, kVersionResource);
  // The high bit tells a further directory from a leaf. The levels must be type, name and
  // language, and the first name and first language are taken. Offsets in these entries count from
  // the resource root, hence the additions to *root.
  if (!types || !(*types & kSubdirectory)) return std::nullopt;
  const auto names = directory_entry(file, *root + (*types & ~kSubdirectory), std::nullopt);
  if (!names || !(*names & kSubdirectory)) return std::nullopt;
  const auto langs = directory_entry(file, *root + (*names & ~kSubdirectory), std::nullopt);
  if (!langs || (*langs & kSubdirectory)) return std::nullopt;
  const auto data = file.read(*root + *langs, 16);
  if (!data) return std::nullopt;
  const std::uint32_t size = le32(*data, 4);
  if (size > kMostResource) return std::nullopt;
  // Unlike the offsets above, the leaf gives an image address, which has to go through the section
  // table again.
  const auto at = file_offset(sections, le32(*data, 0));
  if (!at) return std::nullopt;
  return file.read(*at, size);
}

// Blank text becomes nullopt, which leaves the slot in version_info() open for a later entry.
std::optional<std::string> string_value(std::string_view resource, const Node& n) {
  auto value = utf16(resource.substr(n.value_at, n.value_len));
  const auto trimmed = text::trim(value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Calls `each` for every child node of `parent`, in order.
template <typename F>
void children(std::string_view resource, const Node& parent, F each) {
  std::size_t at = parent.children_at;
  while (at < parent.children_end) {
    const auto child = node(resource, at);
    if (!child) return;
    each(*child);
    at = child->next;
  }
}

}  // namespace

// Parses one node: three 16-bit fields, a zero-terminated UTF-16 key, then the value and the
// children, both aligned to four bytes from the start of `b`. Both ranges are clamped to the
// node's end. For a root with the key "VS_VERSION_INFO" the key ends at 38 and the value starts at
// 40; with 52 value bytes the children start at 92.
std::optional<Node> node(std::string_view b, std::size_t offset) {
  if (offset > b.size() || b.size() - offset < 6) return std::nullopt;
  const std::size_t length = le16(b, offset);
  // Eight bytes are the three fields and an empty key's terminator. The minimum also puts `next`
  // beyond `offset`, so children() moves forward on each turn.
  if (length < 8 || length > b.size() - offset) return std::nullopt;
  const std::size_t end = offset + length;
  const std::size_t value_len = le16(b, offset + 2);
  const std::uint16_t type = le16(b, offset + 4);

  std::size_t zero = offset + 6;
  while (zero + 2 <= end && le16(b, zero) != 0) zero += 2;
  if (zero + 2 > end) return std::nullopt;

  Node n;
  n.key = utf16(b.substr(offset + 6, zero - (offset + 6)));
  n.value_at = std::min(align4(zero + 2), end);
  // Type 1 is text and counts its value in 16-bit units, so a length of 6 means 12 bytes there and
  // 6 bytes elsewhere.
  n.value_len = std::min(type == 1 ? value_len * 2 : value_len, end - n.value_at);
  n.children_at = std::min(align4(n.value_at + n.value_len), end);
  n.children_end = end;
  n.next = align4(end);
  return n;
}

std::optional<VersionInfo> version_info(std::string_view resource) {
  const auto root = node(resource, 0);
  if (!root || root->key != "VS_VERSION_INFO") return std::nullopt;
  VersionInfo info;
  const auto fixed = resource.substr(root->value_at, root->value_len);
  if (fixed.size() >= 4 && le32(fixed, 0) == kFixedInfo) {
    if (fixed.size() < 16) return std::nullopt;
    // Each 32-bit value packs two numbers: 0x00010002 gives 1 and 2.
    const std::uint32_t ms = le32(fixed, 8);
    const std::uint32_t ls = le32(fixed, 12);
    const std::uint32_t parts[4] = {ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF};
    if (parts[0] || parts[1] || parts[2] || parts[3]) {
      const int shown = parts[3] ? 4 : parts[2] ? 3 : 2;
      std::string v = std::to_string(parts[0]);
      for (int i = 1; i < shown; ++i) v += "." + std::to_string(parts[i]);
      info.version = std::move(v);
    }
  }
  // The strings lie three levels down, in one table per language. The first table with a usable
  // value wins, separately for each field.
  children(resource, *root, [&](const Node& block) {
    if (block.key != "StringFileInfo") return;
    children(resource, block, [&](const Node& table) {
      children(resource, table, [&](const Node& entry) {
        std::optional<std::string>* slot = nullptr;
        if (entry.key == "ProductName") slot = &info.product;
        if (entry.key == "CompanyName") slot = &info.company;
        if (slot && !*slot) *slot = string_value(resource, entry);
      });
    });
  });
  if (!info.version && !info.product && !info.company) return std::nullopt;
  return info;
}

std::optional<VersionInfo> read(const Source& file) {
  const auto resource = version_resource(file);
  if (!resource) return std::nullopt;
  return version_info(*resource);
}

}  // namespace zelto_rename::meta::pe
