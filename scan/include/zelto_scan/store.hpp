// The byte form in which scan trees are kept: kind 'S' holds a whole scan in progress, kind 'N'
// the folder records of a finished tree. Both are written and read whole, in memory; callers
// compress the bytes and put them in files.
//
// Every malformed input is refused whole with one error, std::errc::invalid_argument, that
// carries nothing else. The reader bounds every count by the bytes still unread before it
// reserves memory, so a damaged count cannot make it allocate more than the input justifies;
// and since a short path form repeats its parent's path, all decoded node paths together may
// not exceed 64 MiB plus 64 bytes per input byte (real trees stay far below).
#pragma once

#include "zelto_scan/tree.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zelto_scan::store {

inline constexpr std::string_view kMagic = "ZLTT";
inline constexpr std::uint8_t kVersion = 1;
inline constexpr char kKindScan = 'S';
inline constexpr char kKindNodes = 'N';

// The error of every malformed store: std::errc::invalid_argument.
std::error_code invalid_data();

// A kind 'N' store of a node list. Cannot fail.
std::string encode_nodes(std::span<const DirNode> nodes);

// Reads a kind 'N' store; it must hold at least one node and nothing after the list.
std::expected<std::vector<DirNode>, std::error_code> decode_nodes(std::string_view bytes);

// A kind 'S' store of a scan in progress. Cannot fail.
std::string tree_to_bytes(const TreeScan& scan);

// Reads a kind 'S' store. The first node must be the root (compared by components); the
// path index is rebuilt (a later node wins over an earlier one of the same path) and the
// lookup cache and the set of seen folders start empty.
std::expected<TreeScan, std::error_code> tree_from_bytes(std::string_view bytes);

// Writing side: each appends to `out`.
void write_u64(std::string& out, std::uint64_t value);  // unsigned LEB128
void write_header(std::string& out, char kind);
// Tag 0 and the bytes when `path` is valid UTF-8, else tag 2 and the raw bytes.
void write_text(std::string& out, std::string_view path);
void write_bytes(std::string& out, std::string_view bytes);  // byte count, then the bytes
void write_nodes(std::string& out, std::span<const DirNode> nodes);

// Reading side: a position over a borrowed buffer.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : rest_(bytes) {}
  std::size_t left() const { return rest_.size(); }
  bool take(std::size_t n, std::string_view& out);
  bool take_byte(std::uint8_t& out);

 private:
  std::string_view rest_;
};

std::expected<std::uint64_t, std::error_code> read_u64(Cursor& in);
std::expected<std::string, std::error_code> read_text(Cursor& in);
std::expected<std::vector<DirNode>, std::error_code> read_nodes(Cursor& in);

}  // namespace zelto_scan::store
