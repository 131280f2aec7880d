// Matroska and WebM: the EBML header's DocType, then the segment's Tracks, found by
// walking the top-level elements or through the SeekHead's pointer to it.
#include "codec_names.hpp"
#include "probe_parts.hpp"

#include <zelto_base/path_text.hpp>

#include <bit>
#include <string>
#include <vector>

namespace zelto_play::probe {

namespace {

// Element ids keep their length marker bits, as read_element_header and ebml_children return them;
// sizes have theirs removed.
constexpr std::uint64_t kEbmlHeader = 0x1A45DFA3;
constexpr std::uint64_t kDocType = 0x4282;
constexpr std::uint64_t kSegment = 0x18538067;
constexpr std::uint64_t kSeekHead = 0x114D9B74;
constexpr std::uint64_t kSeek = 0x4DBB;
constexpr std::uint64_t kSeekId = 0x53AB;
constexpr std::uint64_t kSeekPosition = 0x53AC;
constexpr std::uint64_t kTracks = 0x1654AE6B;
constexpr std::uint64_t kCluster = 0x1F43B675;
constexpr std::uint64_t kTrackEntry = 0xAE;
constexpr std::uint64_t kTrackType = 0x83;
constexpr std::uint64_t kCodecId = 0x86;
constexpr std::uint64_t kVideo = 0xE0;
constexpr std::uint64_t kPixelWidth = 0xB0;
constexpr std::uint64_t kPixelHeight = 0xBA;
// Bounds the walk over top-level elements, so a file made of countless tiny elements cannot keep
// the probe busy.
constexpr std::size_t kTopLevelLimit = 256;

struct Header {
  std::uint64_t id = 0;
  std::optional<std::uint64_t> size;  // none: unknown
};

// The payload is a view: the buffer it was cut from must outlive the child.
struct Child {
  std::uint64_t id = 0;
  View payload;
};

// The length of a variable-length integer from its first byte; 0 for a zero byte.
std::size_t vint_length(std::uint8_t first) {
  // The count of leading zero bits, plus one, is the length: 0x1A is 00011010, three zeros, so
  // four bytes. A non-zero byte gives 1 to 8.
  return first == 0 ? 0 : static_cast<std::size_t>(std::countl_zero(first)) + 1;
}

// A size with its marker bit removed; none when every value bit is one.
std::optional<std::uint64_t> vint_size(View bytes) {
  const std::size_t len = bytes.size();
  const std::uint64_t all_ones = (std::uint64_t{1} << (7 * len)) - 1;
  // The marker is the top bit left after the shift, so the mask drops it. For 40 02 the length is
  // 2, the mask 0x3F and the value 2; for FF the value is 127, all ones, which means unknown. The
  // view must hold one to eight bytes.
  std::uint64_t v = bytes[0] & (0xFF >> len);
  for (std::size_t i = 1; i < len; ++i) v = (v << 8) | bytes[i];
  if (v == all_ones) return std::nullopt;
  return v;
}

// Leaves the file at the first payload byte, which read_payload and the position arithmetic in
// probe_matroska rely on. The id and then the size share one buffer; eight bytes suffice because
// vint_length never gives more.
std::optional<Header> read_element_header(ProbeFile& file) {
  std::uint8_t buf[8];
  if (!file.read({buf, 1})) return std::nullopt;
  const std::size_t id_len = vint_length(buf[0]);
  if (id_len == 0) return std::nullopt;
  if (id_len > 1 && !file.read({buf + 1, id_len - 1})) return std::nullopt;
  Header h;
  h.id = be({buf, id_len});
  if (!file.read({buf, 1})) return std::nullopt;
  const std::size_t size_len = vint_length(buf[0]);
  if (size_len == 0) return std::nullopt;
  if (size_len > 1 && !file.read({buf + 1, size_len - 1})) return std::nullopt;
  h.size = vint_size({buf, size_len});
  return h;
}

std::optional<Bytes> read_payload(ProbeFile& file, const Header& h) {
  if (!h.size) return std::nullopt;  // an unknown size counts as too large
  return file.read_payload(*h.size);
}

// Splits a buffer into its direct children without copying. Damage ends the list and keeps the
// children found so far, and each turn moves forward by at least two bytes, so the loop ends.
std::vector<Child> ebml_children(View data) {
  std::vector<Child> out;
  std::size_t off = 0;
  while (off < data.size()) {
    const std::size_t id_len = vint_length(data[off]);
    // At least one byte must remain after the id, because the size's first byte is read next.
    if (id_len == 0 || off + id_len >= data.size()) break;
    const std::uint64_t id = be(data.subspan(off, id_len));
    off += id_len;
    const std::size_t size_len = vint_length(data[off]);
    if (size_len == 0 || off + size_len > data.size()) break;
    const auto size = vint_size(data.subspan(off, size_len));
    off += size_len;
    const std::size_t left = data.size() - off;
    // An unknown or too large size takes the rest of the parent: with 8 bytes left, a declared 20
    // becomes 8. That child is then the last one.
    const std::size_t len = size && *size <= left ? static_cast<std::size_t>(*size) : left;
    out.push_back({id, data.subspan(off, len)});
    off += len;
  }
  return out;
}

// Children are views into their parent's bytes, so they may outlive the list.
std::optional<Child> first(const std::vector<Child>& children, std::uint64_t id) {
  for (const auto& c : children) {
    if (c.id == id) return c;
  }
  return std::nullopt;
}

std::uint64_t unsigned_value(View v) {
  // Numbers are big-endian and of any length up to eight bytes, so 07 80 is 1920; bytes past the
  // eighth are ignored.
  return be(v.first(std::min<std::size_t>(v.size(), 8)));
}

// A missing CodecID gives an empty text. Trailing NUL padding is cut, since it would make the
// exact table lookup fail.
std::string codec_id_text(const std::optional<Child>& codec) {
  if (!codec) return {};
  std::string s = zelto_base::path_text::lossy(std::string_view(
      reinterpret_cast<const char*>(codec->payload.data()), codec->payload.size()));
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

void parse_tracks(View tracks, Probe& p) {
  for (const auto& entry : ebml_children(tracks)) {
    if (entry.id != kTrackEntry) continue;
    const auto fields = ebml_children(entry.payload);
    const auto type = first(fields, kTrackType);
    if (!type) continue;
    const std::string codec = codec_id_text(first(fields, kCodecId));
    const std::uint64_t kind = unsigned_value(type->payload);
    if (kind == 2) p.audio.push_back(matroska_audio_name(codec));
    // Audio tracks also leave here; what follows is for video tracks.
    if (kind != 1) continue;
    // Added before the Video element is looked for, so a track without picture settings is still
    // listed.
    p.video.push_back(matroska_video_name(codec));
    const auto video = first(fields, kVideo);
    if (!video) continue;
    const auto picture = ebml_children(video->payload);
    // Width and height are each filled once, so a later track can supply just the one still
    // lacking.
    if (const auto w = first(picture, kPixelWidth); w && !p.width) {
      p.width = static_cast<std::uint32_t>(unsigned_value(w->payload));
    }
    if (const auto h = first(picture, kPixelHeight); h && !p.height) {
      p.height = static_cast<std::uint32_t>(unsigned_value(h->payload));
    }
  }
}

// The header must be the one just read, with the file still at its payload.
std::optional<Probe> tracks_probe(ProbeFile& file, const Header& h, const std::string& container) {
  auto payload = read_payload(file, h);
  if (!payload) return std::nullopt;
  Probe p;
  p.container = container;
  parse_tracks(*payload, p);
  return p;
}

}  // namespace

// Expects the file at its start. After the header it walks the segment's children; Tracks met on
// the way is used at once, and the SeekHead's pointer is the fallback when the walk stops first.
std::optional<Probe> probe_matroska(ProbeFile& file) {
  const auto ebml = read_element_header(file);
  if (!ebml || ebml->id != kEbmlHeader) return std::nullopt;
  const auto header = read_payload(file, *ebml);
  if (!header) return std::nullopt;
  std::string container = "matroska";
  if (const auto doc = first(ebml_children(*header), kDocType)) {
    if (std::string_view(reinterpret_cast<const char*>(doc->payload.data()), doc->payload.size()) ==
        "webm") {
      container = "webm";
    }
  }
  const auto segment = read_element_header(file);
  if (!segment || segment->id != kSegment) return std::nullopt;
  // SeekPosition values count from here, the first byte of the segment's payload, not from the
  // start of the file.
  const std::uint64_t data_start = file.pos();

  std::optional<std::uint64_t> tracks_at;
  for (std::size_t i = 0; i < kTopLevelLimit; ++i) {
    const auto h = read_element_header(file);
    if (!h) break;
    if (h->id == kTracks) return tracks_probe(file, *h, container);
    if (h->id == kSeekHead) {
      const auto seeks = read_payload(file, *h);
      if (!seeks) return std::nullopt;
      for (const auto& seek : ebml_children(*seeks)) {
        if (seek.id != kSeek) continue;
        const auto parts = ebml_children(seek.payload);
        const auto id = first(parts, kSeekId);
        const auto pos = first(parts, kSeekPosition);
        if (id && pos && unsigned_value(id->payload) == kTracks) {
          // With the payload starting at 52, a SeekPosition of 4096 means file offset 4148. The
          // sum saturates, so a huge value cannot wrap round to a small offset.
          tracks_at = saturating_add(data_start, unsigned_value(pos->payload));
        }
      }
      // The payload has been read, so the file already stands at the next element and must not be
      // moved again.
      continue;
    }
    // Clusters hold the media data, so the walk stops at the first one. An element of unknown size
    // ends it too, as its end cannot be computed.
    if (h->id == kCluster || !h->size) break;
    file.seek(saturating_add(file.pos(), *h->size));
  }
  if (!tracks_at) return std::nullopt;
  file.seek(*tracks_at);
  const auto h = read_element_header(file);
  // The pointer comes from the file and may lead anywhere, so the element there must prove to be
  // Tracks.
  if (!h || h->id != kTracks) return std::nullopt;
  return tracks_probe(file, *h, container);
}

}  // namespace zelto_play::probe
