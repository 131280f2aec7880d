// File kinds decided from a file's name (and, for three extensions, its size), and the
// per-folder kind mix that the walk, the scan store and the classifier share.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zelto_scan::kind {

// The numbers are stored on disk and index every per-kind table: never reorder.
enum class Kind : std::uint8_t {
  other = 0,
  info = 1,
  video = 2,
  subtitle = 3,
  audio = 4,
  playlist = 5,
  image = 6,
  raw = 7,
  document = 8,
  text = 9,
  design = 10,
  code = 11,
  web = 12,
  config = 13,
  database = 14,
  exe = 15,
  installer = 16,
  archive = 17,
  gamedata = 18,
  cad = 19,
  model3d = 20,
  font = 21,
  vdisk = 22,
};

inline constexpr std::size_t kKindCount = 23;

// The kinds' text forms in kind order.
inline constexpr std::array<std::string_view, kKindCount> kKindNames = {
    "other",     "info",    "video",    "subtitle", "audio",   "playlist", "image",    "raw",
    "document",  "text",    "design",   "code",     "web",     "config",   "database", "exe",
    "installer", "archive", "gamedata", "cad",      "model3d", "font",     "vdisk"};

constexpr std::uint8_t number(Kind k) {
  return static_cast<std::uint8_t>(k);
}
constexpr std::string_view name(Kind k) {
  return kKindNames[number(k)];
}

// The kind with this number; none for 23 and above.
std::optional<Kind> from_number(std::uint32_t n);

// The kind whose text form is exactly `text` (case-sensitive); none otherwise.
std::optional<Kind> from_name(std::string_view text);

// The kind of a file from its own name (the last component, raw bytes) and its length.
// Never allocates; anything unrecognised is Kind::other.
Kind of(std::string_view file_name, std::uint64_t size);

// The tally of one kind inside one folder; sums saturate instead of wrapping.
struct KindStat {
  Kind kind = Kind::other;
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;

  friend bool operator==(const KindStat&, const KindStat&) = default;
};

// A KindStat as the scan store holds it, before the kind number is checked.
struct RawKindStat {
  std::uint32_t files = 0;
  std::uint8_t kind = 0;
  std::uint64_t bytes = 0;
};

// The kind mix of one folder's direct files: at most one entry per kind, no empty entry,
// entries in the order their kind first arrived.
class Mix {
 public:
  Mix() = default;

  // Counts one file of kind `k` and size `size`.
  void add(Kind k, std::uint64_t size);

  // Adds every non-empty entry of `other` into this mix.
  void merge(const Mix& other);

  // Builds a mix from stored triples; unknown kinds and empty counts are dropped.
  static Mix from_raw(std::span<const RawKindStat> raw);

  const std::vector<KindStat>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

  friend bool operator==(const Mix&, const Mix&) = default;

 private:
  void add_stat(Kind k, std::uint32_t files, std::uint64_t bytes);

  std::vector<KindStat> entries_;
};

}  // namespace zelto_scan::kind
