/*
 * Writes folder nodes and whole scans as compact bytes and reads them back. A blob starts with a
 * six-byte header, followed by fields in a fixed order without names or lengths of their own, so
 * each writer and its reader must change together. Decoding goes through a Reader on top of a
 * Cursor: the Cursor hands out bytes, while the Reader checks them and remembers the first
 * failure. Damaged input ends in invalid_data() and no partial result; counts, reservations and
 * path lengths are bounded by the input size along the way.
 */
#include "zelto_scan/store.hpp"

#include "zelto_base/path_text.hpp"
#include "zelto_scan/path.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace zelto_scan::store {
namespace {

// The fewest bytes a stored element can take; reservations are bounded by them so that a
// count near the bytes left cannot ask for far more memory than the input holds.
constexpr std::size_t kMinNodeBytes = 11;
// Each minimum adds one byte per number, flag or tag: a kind is three numbers, a text is a tag and
// a length, a queued folder is a text and a depth. A node comes to 11 with its empty text counted
// as two. Adding a stored field raises these.
constexpr std::size_t kMinKindBytes = 3;
constexpr std::size_t kMinTextBytes = 2;
constexpr std::size_t kMinQueuedBytes = 3;

// A folder's child names share one arena whose offsets keep a bit for the folder flag.
constexpr std::uint64_t kMaxChildNameBytes = 0x7fffffff;

// Short path forms rebuild each path from its parent's, so a chain of one-letter names would
// grow quadratically; all decoded paths together may take this much beyond the input size.
constexpr std::uint64_t kPathBytesPerInputByte = 64;
// A fixed 64 MiB on top, so an input of 1000 bytes may decode to 67108864 + 64000 bytes of paths.
constexpr std::uint64_t kPathBytesSlack = std::uint64_t{64} << 20;

// Stored times are shifted by one because 0 means none. The largest value stays as it is, since
// wrapping to 0 would turn it into "none"; it reads back one lower.
std::uint64_t plus_one(std::uint64_t v) {
  return v == std::numeric_limits<std::uint64_t>::max() ? v : v + 1;
}

// 0 stands for none and other values are shifted by one. Widening first lets 65535 become 65536,
// the upper bound that opt16() accepts.
void write_opt16(std::string& out, std::optional<std::uint16_t> v) {
  write_u64(out, v ? std::uint64_t{*v} + 1 : 0);
}

// The last component of a node's path when the short form reproduces the path exactly.
std::optional<std::string_view> short_name(std::span<const DirNode> nodes, const DirNode& node) {
  // Without a usable parent there is nothing to rebuild the path from, so the caller stores it in
  // full.
  if (!node.parent || *node.parent >= nodes.size()) return std::nullopt;
  const std::string_view path = node.path;
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  // Runs the same join the reader will run and compares bytes. With parent "/a", "/a/b" shortens
  // to "b", but "/a//b" would come back as "/a/b" and is therefore stored in full.
  if (join_path(nodes[*node.parent].path, name) != path) return std::nullopt;
  return name;
}

// Reads the building blocks with a sticky failure: after the first violation every read
// yields zero or empty, counts stop loops at once, and the caller checks ok() at the end.
class Reader {
 public:
  // The budget is fixed here from the bytes still unread, so it depends on where the cursor stands
  // when the Reader is made.
  explicit Reader(Cursor& in)
      : in_(in), path_budget_(kPathBytesSlack + kPathBytesPerInputByte * in.left()) {}

  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  std::size_t left() const { return in_.left(); }

  // Reads seven bits per byte, lowest first, with the top bit meaning that more follow: 0xAC 0x02
  // is 44 + (2 << 7) = 300. Input that ends too early, or a tenth byte that asks for another,
  // fails.
  std::uint64_t u64() {
    if (!ok_) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 10; ++i) {
      std::uint8_t b = 0;
      if (!in_.take_byte(b)) break;
      // Nine bytes have supplied 63 bits by now, so the tenth has room for bit 63 alone.
      if (i == 9) {
        if (b & 0x80) break;
        return v | (std::uint64_t{b} & 1) << 63;
      }
      v |= std::uint64_t{b & 0x7fu} << (7 * i);
      if (!(b & 0x80)) return v;
    }
    fail();
    return 0;
  }

  // Callers pass the limit of the type they narrow to, so their casts lose nothing.
  std::uint64_t small(std::uint64_t max) {
    const std::uint64_t v = u64();
    if (v > max) fail();
    return ok_ ? v : 0;
  }

  // A counted element takes at least one byte, so a count above the bytes left cannot be true.
  // Refusing it here bounds the loops and reservations that follow.
  std::uint64_t count() {
    const std::uint64_t v = u64();
    if (v > left()) fail();
    return ok_ ? v : 0;
  }

  bool flag() { return small(1) == 1; }

  std::optional<std::uint16_t> opt16() {
    const std::uint64_t v = small(std::uint64_t{0xffff} + 1);
    if (!ok_ || v == 0) return std::nullopt;
    return static_cast<std::uint16_t>(v - 1);
  }

  std::optional<std::uint64_t> opt_time() {
    const std::uint64_t v = u64();
    if (!ok_ || v == 0) return std::nullopt;
    return v - 1;
  }

  std::uint8_t byte() {
    std::uint8_t b = 0;
    if (ok_ && !in_.take_byte(b)) fail();
    return b;
  }

  // The result is a view into the input, not a copy. Testing n against left() first makes the
  // narrowing to size_t harmless.
  std::string_view raw(std::uint64_t n) {
    std::string_view out;
    if (ok_ && (n > left() || !in_.take(static_cast<std::size_t>(n), out))) fail();
    return out;
  }

  // Tag 0 promises UTF-8 and is held to it, tag 2 takes the bytes as they are, and other tags
  // fail. The tag must be read before the length, as write_text() puts them in that order.
  std::string text() {
    const std::uint8_t tag = byte();
    const std::string_view bytes = raw(count());
    if (!ok_) return {};
    if (tag == 0 && zelto_base::path_text::is_utf8(bytes)) return std::string(bytes);
    if (tag == 2) return std::string(bytes);
    fail();
    return {};
  }

  // Decodes one node and appends it only when all its fields were read, so nodes never holds a
  // half-filled one. raw_kinds is scratch space shared between calls to avoid a new allocation for
  // each node.
  void node(std::vector<DirNode>& nodes, std::vector<kind::RawKindStat>& raw_kinds) {
    DirNode node;
    const std::uint64_t parent = u64();
    if (parent != 0) {
      // A parent has to be decoded already. That rules out cycles and a node being its own parent,
      // and it means the parent's path is ready for the short form below.
      if (parent - 1 >= nodes.size()) return fail();
      node.parent = static_cast<std::size_t>(parent - 1);
    }
    node.depth = static_cast<std::uint16_t>(small(0xffff));
    const std::uint8_t form = byte();
    if (!ok_) return;
    if (form == 0) {
      // The short form holds just a name, which means nothing without a parent.
      if (!node.parent) return fail();
      const std::string name = text();
      node.path = join_path(nodes[*node.parent].path, name);
    } else if (form == 1) {
      node.path = text();
    } else {
      return fail();
    }
    // Both forms are charged with the full path length. Comparing before subtracting keeps the
    // unsigned budget from wrapping.
    if (node.path.size() > path_budget_) return fail();
    path_budget_ -= node.path.size();

    const std::uint64_t children = count();
    std::uint64_t name_bytes = 0;
    for (std::uint64_t j = 0; j < children && ok_; ++j) {
      // The lowest bit is the folder flag and the rest is the name's length: a file "ab" has head
      // 4, a folder "ab" has head 5.
      const std::uint64_t head = u64();
      const std::string_view name = raw(head >> 1);
      name_bytes += name.size();
      if (!ok_ || !zelto_base::path_text::is_utf8(name) || name_bytes > kMaxChildNameBytes) {
        return fail();
      }
      node.children.push_back(name, (head & 1) != 0);
    }

    node.files = u64();
    node.bytes = u64();
    node.total_bytes = u64();
    node.newest = opt_time();

    const std::uint64_t kinds = count();
    raw_kinds.clear();
    raw_kinds.reserve(
        std::min<std::size_t>(static_cast<std::size_t>(kinds), left() / kMinKindBytes));
    for (std::uint64_t j = 0; j < kinds && ok_; ++j) {
      kind::RawKindStat r;
      r.kind = static_cast<std::uint8_t>(small(0xff));
      r.files = static_cast<std::uint32_t>(small(0xffffffff));
      r.bytes = u64();
      raw_kinds.push_back(r);
    }
    if (!ok_) return;
    // from_raw() drops kind numbers it does not know, so an unknown kind loses its share of the
    // mix but does not make the node unreadable.
    node.kinds = kind::Mix::from_raw(raw_kinds);
    nodes.push_back(std::move(node));
  }

  std::vector<DirNode> nodes() {
    std::vector<DirNode> nodes;
    const std::uint64_t n = count();
    // An empty list is refused, which lets tree_from_bytes() take the first node without a further
    // test.
    if (ok_ && n == 0) fail();
    nodes.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), left() / kMinNodeBytes));
    std::vector<kind::RawKindStat> raw_kinds;
    for (std::uint64_t i = 0; i < n && ok_; ++i) node(nodes, raw_kinds);
    if (!ok_) return {};
    return nodes;
  }

 private:
  Cursor& in_;
  std::uint64_t path_budget_;
  bool ok_ = true;
};

// Four bytes of magic, one of version and one for the kind of content make the 6 that both
// decoders skip. The size test comes first because bytes 4 and 5 are indexed directly.
bool header_is(std::string_view bytes, char kind) {
  return bytes.size() >= 6 && bytes.substr(0, 4) == kMagic &&
         static_cast<std::uint8_t>(bytes[4]) == kVersion && bytes[5] == kind;
}

}  // namespace

std::error_code invalid_data() {
  return std::make_error_code(std::errc::invalid_argument);
}

// On failure neither out nor the position changes. The view stays valid only as long as the buffer
// behind the cursor.
bool Cursor::take(std::size_t n, std::string_view& out) {
  if (n > rest_.size()) return false;
  out = rest_.substr(0, n);
  rest_.remove_prefix(n);
  return true;
}

bool Cursor::take_byte(std::uint8_t& out) {
  if (rest_.empty()) return false;
  out = static_cast<std::uint8_t>(rest_.front());
  rest_.remove_prefix(1);
  return true;
}

// Counterpart of Reader::u64(): 127 takes one byte, 128 becomes 0x80 0x01. Zero still takes one
// byte, which the minimum sizes above count on.
void write_u64(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7f) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

void write_header(std::string& out, char kind) {
  out.append(kMagic);
  out.push_back(static_cast<char>(kVersion));
  out.push_back(kind);
}

// A path need not be valid UTF-8; tag 2 marks such a one so that its bytes survive unchanged.
void write_text(std::string& out, std::string_view path) {
  out.push_back(zelto_base::path_text::is_utf8(path) ? 0 : 2);
  write_bytes(out, path);
}

void write_bytes(std::string& out, std::string_view bytes) {
  write_u64(out, bytes.size());
  out.append(bytes);
}

// Field order must match Reader::node(). Parents have to come before their children in the list,
// since the reader refuses an index it has not reached yet.
void write_nodes(std::string& out, std::span<const DirNode> nodes) {
  write_u64(out, nodes.size());
  for (const DirNode& node : nodes) {
    write_u64(out, node.parent ? std::uint64_t{*node.parent} + 1 : 0);
    write_u64(out, node.depth);
    if (auto name = short_name(nodes, node)) {
      out.push_back(0);
      write_text(out, *name);
    } else {
      out.push_back(1);
      write_text(out, node.path);
    }
    write_u64(out, node.children.size());
    for (Child c : node.children) {
      write_u64(out, std::uint64_t{c.name.size()} * 2 + (c.is_dir ? 1 : 0));
      out.append(c.name);
    }
    write_u64(out, node.files);
    write_u64(out, node.bytes);
    write_u64(out, node.total_bytes);
    write_u64(out, node.newest ? plus_one(*node.newest) : 0);
    write_u64(out, node.kinds.size());
    for (const kind::KindStat& k : node.kinds.entries()) {
      write_u64(out, kind::number(k.kind));
      write_u64(out, k.files);
      write_u64(out, k.bytes);
    }
  }
}

// The failure lives in this temporary Reader, not in the cursor. After an error the cursor may
// already have moved past some bytes, so reading on from it makes no sense.
std::expected<std::uint64_t, std::error_code> read_u64(Cursor& in) {
  Reader r(in);
  const std::uint64_t v = r.u64();
  if (!r.ok()) return std::unexpected(invalid_data());
  return v;
}

std::expected<std::string, std::error_code> read_text(Cursor& in) {
  Reader r(in);
  std::string t = r.text();
  if (!r.ok()) return std::unexpected(invalid_data());
  return t;
}

std::expected<std::vector<DirNode>, std::error_code> read_nodes(Cursor& in) {
  Reader r(in);
  std::vector<DirNode> nodes = r.nodes();
  if (!r.ok()) return std::unexpected(invalid_data());
  return nodes;
}

std::string encode_nodes(std::span<const DirNode> nodes) {
  std::string out;
  write_header(out, kKindNodes);
  write_nodes(out, nodes);
  return out;
}

std::expected<std::vector<DirNode>, std::error_code> decode_nodes(std::string_view bytes) {
  if (!header_is(bytes, kKindNodes)) return std::unexpected(invalid_data());
  Cursor in(bytes.substr(6));
  auto nodes = read_nodes(in);
  // Bytes left over after the last node count as damage, just like missing ones.
  if (!nodes || in.left() != 0) return std::unexpected(invalid_data());
  return nodes;
}

// Stores the walk's queue and counters beside the tree. The tree's index and last are not written:
// tree_from_bytes() rebuilds the first and resets the second.
std::string tree_to_bytes(const TreeScan& scan) {
  std::string out;
  write_header(out, kKindScan);
  write_text(out, scan.root);
  write_opt16(out, scan.options.max_depth);
  write_opt16(out, scan.options.node_depth);
  write_u64(out, scan.options.excludes.size());
  for (const auto& ex : scan.options.excludes) write_text(out, ex);
  write_u64(out, scan.walk.queue.size());
  for (const auto& q : scan.walk.queue) {
    write_text(out, q.path);
    write_u64(out, q.depth);
  }
  write_u64(out, scan.walk.dirs);
  write_u64(out, scan.walk.files);
  write_u64(out, scan.walk.bytes);
  write_u64(out, scan.walk.errors);
  out.push_back(scan.at_root ? 1 : 0);
  write_nodes(out, scan.tree.nodes);
  write_u64(out, scan.tree.totals.dirs);
  write_u64(out, scan.tree.totals.files);
  write_u64(out, scan.tree.totals.bytes);
  write_u64(out, scan.tree.totals.tick);
  out.push_back(scan.done ? 1 : 0);
  return out;
}

// Reads the fields in the order tree_to_bytes() wrote them. One Reader serves the whole scan, so a
// failure anywhere turns the remaining reads into zeros and a single check at the end is enough.
std::expected<TreeScan, std::error_code> tree_from_bytes(std::string_view bytes) {
  if (!header_is(bytes, kKindScan)) return std::unexpected(invalid_data());
  Cursor in(bytes.substr(6));
  Reader r(in);
  TreeScan scan;
  scan.root = r.text();
  scan.options.max_depth = r.opt16();
  scan.options.node_depth = r.opt16();

  const std::uint64_t excludes = r.count();
  scan.options.excludes.reserve(std::min<std::size_t>(excludes, r.left() / kMinTextBytes));
  for (std::uint64_t i = 0; i < excludes && r.ok(); ++i) scan.options.excludes.push_back(r.text());

  const std::uint64_t queued = r.count();
  scan.walk.queue.reserve(std::min<std::size_t>(queued, r.left() / kMinQueuedBytes));
  for (std::uint64_t i = 0; i < queued && r.ok(); ++i) {
    QueuedFolder q;
    q.path = r.text();
    q.depth = static_cast<std::uint16_t>(r.small(0xffff));
    // A folder whose read failed may be queued here too, but the loop then stops and the whole
    // scan is discarded below.
    scan.walk.queue.push_back(std::move(q));
  }

  scan.walk.dirs = r.u64();
  scan.walk.files = r.u64();
  scan.walk.bytes = r.u64();
  scan.walk.errors = r.u64();
  scan.at_root = r.flag();
  scan.tree.nodes = r.nodes();
  scan.tree.totals.dirs = r.u64();
  scan.tree.totals.files = r.u64();
  scan.tree.totals.bytes = r.u64();
  scan.tree.totals.tick = r.u64();
  scan.done = r.flag();

  // Has to come before the use of front(): after a failed read the node list is empty.
  if (!r.ok() || in.left() != 0) return std::unexpected(invalid_data());
  // The first node must be the scan's root. Both sides are normalised, so "/a/" and "/a" agree.
  if (normal_path(scan.tree.nodes.front().path) != normal_path(scan.root)) {
    return std::unexpected(invalid_data());
  }
  // Keyed like the walk's own paths, so a stored "/a/" is found as "/a"; the later of two
  // nodes with one path wins.
  auto& index = scan.tree.index;
  index.reserve(scan.tree.nodes.size());
  for (std::size_t i = 0; i < scan.tree.nodes.size(); ++i) {
    index.insert_or_assign(normal_path(scan.tree.nodes[i].path), i);
  }
  scan.tree.last.reset();
  return scan;
}

}  // namespace zelto_scan::store
