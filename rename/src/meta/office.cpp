/*
 * Pulls the author and creation date out of a zipped office document without unpacking the rest of
 * it. read() takes the ZIP directory from the end of the file, picks the metadata part by name,
 * inflates that one part in memory and searches its XML as plain text. A failure on the way to the
 * XML ends the read with nullopt, while a missing tag merely leaves its field empty.
 */
#include "zelto_rename/meta/office.hpp"

#include "../text.hpp"
#include "bytes.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_scan/deflate.hpp>

#include <array>
#include <limits>

namespace zelto_rename::meta::office {

namespace {

using bytes::le16;
using bytes::le32;

constexpr std::uint64_t kTail = 22 + 65535;  // end record and the longest comment
constexpr std::uint32_t kMostDirectory = 4u << 20;
constexpr std::uint32_t kMostPart = 1u << 20;
// A deflated part of 1 MiB is never much larger than that; anything bigger is refused
// before a byte is read, so a crafted size cannot make us allocate gigabytes.
constexpr std::uint32_t kMostCompressed = kMostPart + (64u << 10);

constexpr std::string_view kEndRecord = "PK\x05\x06";
constexpr std::string_view kDirEntry = "PK\x01\x02";
constexpr std::string_view kLocalHeader = "PK\x03\x04";

// These are compared with the trimmed, lowercased author, so a new entry must be in lower case or
// it can never match.
constexpr std::array<std::string_view, 18> kPlaceholders = {"user",
                                                            "admin",
                                                            "owner",
                                                            "author",
                                                            "docx4j",
                                                            "office",
                                                            "unknown",
                                                            "openpyxl",
                                                            "microsoft",
                                                            "사용자",
                                                            "apache poi",
                                                            "python-docx",
                                                            "libreoffice",
                                                            "windows user",
                                                            "administrator",
                                                            "windows 사용자",
                                                            "microsoft office user",
                                                            "microsoft office 사용자"};

// One directory record, with its numbers as the file states them. `size` is a claim until the data
// has been inflated, and `local` points at the part's local header, not at its data.
struct Entry {
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t compressed = 0;
  std::uint32_t size = 0;
  std::uint32_t local = 0;
};

// Finds the end record and returns the raw bytes of the directory it points to. The search runs
// backwards because a comment of unknown length may follow the record.
std::optional<std::string> central_directory(const Source& file) {
  const std::uint64_t size = file.size();
  const std::uint64_t tail_len = std::min(size, kTail);
  auto tail = file.read(size - tail_len, static_cast<std::size_t>(tail_len));
  if (!tail || tail->size() < 22) return std::nullopt;
  // `at` is decremented before use, so a 100-byte tail is tried from 78 down to 0. Starting there
  // also keeps the reads at +12 and +16 inside the tail.
  for (std::size_t at = tail->size() - 22 + 1; at-- > 0;) {
    if (std::string_view(*tail).substr(at, 4) != kEndRecord) continue;
    const std::uint32_t dir_size = le32(*tail, at + 12);
    const std::uint32_t dir_offset = le32(*tail, at + 16);
    // An offset of all one bits marks a ZIP64 archive, which keeps the real offset in another
    // record; such files are refused.
    if (dir_size > kMostDirectory || dir_offset == 0xFFFFFFFFu) return std::nullopt;
    if (size < std::uint64_t{dir_size} + dir_offset) return std::nullopt;
    return file.read(dir_offset, dir_size);
  }
  return std::nullopt;
}

// Keeps the entry with the lowest rank, and the first one among equals. Names unknown to
// entry_rank() get the same maximum that best_rank starts with, so the strict comparison never
// picks them. A record that is cut short ends the walk, and what was found before it still counts.
std::optional<Entry> chosen_entry(std::string_view dir) {
  std::optional<Entry> best;
  std::size_t best_rank = std::numeric_limits<std::size_t>::max();
  std::size_t at = 0;
  while (at + 46 <= dir.size() && dir.substr(at, 4) == kDirEntry) {
    const std::size_t name_len = le16(dir, at + 28);
    // A record is 46 fixed bytes, then name, extra field and comment. With the 17-byte name
    // "docProps/core.xml" and nothing else, the next record is 63 bytes on.
    const std::size_t next = at + 46 + name_len + le16(dir, at + 30) + le16(dir, at + 32);
    if (at + 46 + name_len > dir.size()) break;
    const auto name = dir.substr(at + 46, name_len);
    const auto rank = entry_rank(name);
    if (rank < best_rank) {
      best_rank = rank;
      best = Entry{std::string(name),  le16(dir, at + 8),  le16(dir, at + 10),
                   le32(dir, at + 20), le32(dir, at + 24), le32(dir, at + 42)};
    }
    at = next;
  }
  return best;
}

std::optional<std::string> part_bytes(const Source& file, const Entry& e) {
  // Bit 0 of the flags marks an encrypted part, whose bytes could not be read as XML.
  if ((e.flags & 1) != 0 || e.size > kMostPart) return std::nullopt;
  if (e.method != 0 && e.method != 8) return std::nullopt;
  if (e.compressed > kMostCompressed) return std::nullopt;
  const auto local = file.read(e.local, 30);
  if (!local || std::string_view(*local).substr(0, 4) != kLocalHeader) return std::nullopt;
  // The local header has its own name and extra lengths, which may differ from those in the
  // directory, so the data offset must come from here. With `local` 0, a 17-byte name and 28 extra
  // bytes, the data starts at 75.
  const std::uint64_t data_at = std::uint64_t{e.local} + 30 + le16(*local, 26) + le16(*local, 28);
  // The first test guards the subtraction in the second, which would wrap for an offset past the
  // end.
  if (data_at > file.size() || e.compressed > file.size() - data_at) return std::nullopt;
  auto data = file.read(data_at, e.compressed);
  if (!data) return std::nullopt;
  if (e.method == 0) {
    if (data->size() > kMostPart) return std::nullopt;
    return data;
  }
  // The size checked above is only what the directory claims, so the inflater gets the limit too.
  auto inflated = zelto_scan::store::inflate(*data, kMostPart);
  if (!inflated) return std::nullopt;
  return std::move(*inflated);
}

bool placeholder(std::string_view author) {
  const auto folded = text::lower(text::trim(author));
  for (auto p : kPlaceholders) {
    if (folded == p) return true;
  }
  return false;
}

// "&#N;" or "&#xH;": the scalar value, when it is one.
std::optional<char32_t> char_ref(std::string_view body) {
  unsigned base = 10;
  if (body.starts_with('x') || body.starts_with('X')) {
    base = 16;
    body.remove_prefix(1);
  }
  if (body.empty() || body.size() > 16) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : body) {
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    v = v * base + d;
    // Testing after each digit keeps `v` small enough that the next multiplication cannot
    // overflow.
    if (v > 0x10FFFF) return std::nullopt;
  }
  // Surrogates are halves of UTF-16 pairs, not characters, and have no valid UTF-8 form.
  if (v >= 0xD800 && v <= 0xDFFF) return std::nullopt;
  return static_cast<char32_t>(v);
}

// Decodes in one pass and does not scan its own output again, so "&amp;lt;" becomes "&lt;" and not
// "<". An "&" that starts no known reference stays as it is.
std::string decode_entities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t semi = 0;  // the next ";" at or after the current "&", found once per stretch
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    // A ";" that is still ahead is reused, and so is the knowledge that none is left. Otherwise a
    // text full of "&" would be searched again from each of them.
    if (semi != std::string_view::npos && semi <= i) semi = s.find(';', i);
    if (semi == std::string_view::npos) {
      out += '&';
      continue;
    }
    const auto name = s.substr(i + 1, semi - i - 1);
    std::optional<char32_t> c;
    if (name == "lt") c = '<';
    if (name == "gt") c = '>';
    if (name == "amp") c = '&';
    if (name == "quot") c = '"';
    if (name == "apos") c = '\'';
    if (name.starts_with('#')) c = char_ref(name.substr(1));
    if (!c) {
      out += '&';
      continue;
    }
    text::append(out, *c);
    i = semi;
  }
  return out;
}

}  // namespace

// Lower is better. read() treats a chosen name other than "meta.xml" as the core.xml kind, so a
// third name here needs its own branch there.
std::size_t entry_rank(std::string_view name) {
  if (name == "docProps/core.xml") return 0;
  if (name == "meta.xml") return 1;
  return std::numeric_limits<std::size_t>::max();
}

// Looks at the first element with this name only. The prefix is part of the match, so a document
// that binds another prefix to the same namespace yields nothing.
std::optional<std::string> tag_text(std::string_view xml, std::string_view tag) {
  const std::string open = "<" + std::string(tag);
  std::size_t from = 0;
  for (;;) {
    const auto hit = xml.find(open, from);
    if (hit == std::string_view::npos) return std::nullopt;
    const std::size_t after = hit + open.size();
    if (after >= xml.size()) return std::nullopt;
    std::size_t next = after;
    const char32_t c = text::next_char(xml, next);
    // Without this test "<dc:creator" would also match the start of a longer name such as
    // "<dc:creatorId>".
    if (text::is_white(c) || c == '/' || c == '>') {
      const auto gt = xml.find('>', after);
      // "<dc:creator/>" holds no text, and looking for its closing tag would run on into later
      // elements.
      if (gt == std::string_view::npos || xml[gt - 1] == '/') return std::nullopt;
      const auto close = xml.find("</" + std::string(tag) + ">", gt + 1);
      if (close == std::string_view::npos) return std::nullopt;
      auto decoded = decode_entities(xml.substr(gt + 1, close - gt - 1));
      const auto trimmed = text::trim(decoded);
      if (trimmed.empty()) return std::nullopt;
      return std::string(trimmed);
    }
    from = hit + 1;
  }
}

std::optional<Result> read(const Source& file) {
  const auto dir = central_directory(file);
  if (!dir) return std::nullopt;
  const auto entry = chosen_entry(*dir);
  if (!entry) return std::nullopt;
  const auto part = part_bytes(file, *entry);
  if (!part) return std::nullopt;
  const std::string xml = zelto_base::path_text::lossy(*part);

  Result r;
  if (entry->name == "meta.xml") {
    r.author = tag_text(xml, "meta:initial-creator");
    if (!r.author) r.author = tag_text(xml, "dc:creator");
    r.created = tag_text(xml, "meta:creation-date");
  } else {
    r.author = tag_text(xml, "dc:creator");
    r.created = tag_text(xml, "dcterms:created");
  }
  if (r.author && placeholder(*r.author)) r.author.reset();
  return r;
}

}  // namespace zelto_rename::meta::office
