// MP4 and QuickTime: the top-level boxes up to "moov", whose tracks name their handler
// and first sample entry.
#include "codec_names.hpp"
#include "probe_parts.hpp"

#include <string>
#include <vector>

namespace zelto_play::probe {

namespace {

// Bounds the walk in probe_mp4 when a file holds a great many small boxes.
constexpr std::size_t kTopLevelLimit = 1024;

// Both members are views into the parent's bytes, which must outlive the box.
struct Box {
  std::string_view type;
  View payload;
};

// Takes the first four bytes without copying; callers make sure that many are there.
std::string_view four(View v) {
  return {reinterpret_cast<const char*>(v.data()), 4};
}

// Splits a buffer into its direct child boxes. Fewer than eight bytes at the end cannot hold a
// header and are ignored.
std::vector<Box> box_children(View data) {
  std::vector<Box> out;
  std::size_t off = 0;
  while (off + 8 <= data.size()) {
    std::uint64_t size = be(data.subspan(off, 4));
    std::size_t header = 8;
    // Size 0 means the box runs to the end of its parent; size 1 means the real size follows the
    // type as 64 bits, making the header 16 bytes long.
    if (size == 0) {
      size = data.size() - off;
    } else if (size == 1) {
      if (off + 16 > data.size()) break;
      size = be(data.subspan(off + 8, 8));
      header = 16;
    }
    // The size counts the header, so 24 with an 8-byte header leaves 16 bytes of payload. A size
    // outside these bounds ends the list and keeps the boxes before it; it also rules out 0, which
    // would stall the loop.
    if (size < header || size > data.size() - off) break;
    out.push_back({four(data.subspan(off + 4)),
                   data.subspan(off + header, static_cast<std::size_t>(size) - header)});
    off += static_cast<std::size_t>(size);
  }
  return out;
}

// Boxes are views into their parent's bytes, so they may outlive the list.
std::optional<Box> first(const std::vector<Box>& boxes, std::string_view type) {
  for (const auto& b : boxes) {
    if (b.type == type) return b;
  }
  return std::nullopt;
}

// Reads seven bits per byte, high bit set while more follow: 81 10 is 1 * 128 + 16 = 144. Moves
// the offset past the length bytes.
std::optional<std::size_t> descriptor_length(View d, std::size_t& off) {
  std::size_t len = 0;
  for (int i = 0; i < 4; ++i) {
    if (off >= d.size()) return std::nullopt;
    const std::uint8_t b = d[off++];
    len = (len << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return len;
  }
  return std::nullopt;  // a fifth length byte is not allowed
}

// The audio codec that an "esds" box's decoder configuration names, if it names one.
std::optional<std::string> esds_codec(View entry) {
  const std::string_view text(reinterpret_cast<const char*>(entry.data()), entry.size());
  // Searched for as text, so the audio fields ahead of the box and any box wrapped around it need
  // not be parsed.
  const auto at = text.find("esds");
  if (at == std::string_view::npos) return std::nullopt;
  // Skips the four letters of the type and the four bytes of version and flags, to reach the ES
  // descriptor's tag, 3.
  std::size_t off = at + 8;
  if (off >= entry.size() || entry[off++] != 3) return std::nullopt;
  if (!descriptor_length(entry, off)) return std::nullopt;
  off += 2;  // ES id
  if (off >= entry.size()) return std::nullopt;
  const std::uint8_t flags = entry[off++];
  // Each flag announces an optional field before the next descriptor: two bytes, a text with its
  // length in front, or two bytes. The offset may pass the end here, so it is checked again before
  // the next read.
  if (flags & 0x80) off += 2;
  if (flags & 0x40) {
    if (off >= entry.size()) return std::nullopt;
    off += 1 + entry[off];
  }
  if (flags & 0x20) off += 2;
  if (off >= entry.size() || entry[off++] != 4) return std::nullopt;
  if (!descriptor_length(entry, off)) return std::nullopt;
  if (off >= entry.size()) return std::nullopt;
  // The first byte of the decoder configuration is its object type. A value without a case gives
  // none, and parse_trak then falls back to "aac".
  switch (entry[off]) {
    case 0x40:
    case 0x66:
    case 0x67:
    case 0x68:
      return "aac";
    case 0x69:
    case 0x6B:
      return "mp3";
    default:
      return std::nullopt;
  }
}

// Follows mdia to the handler and on through minf, stbl and stsd to the sample entry. A track
// lacking a box on that path is left out, and the other tracks still count.
void parse_trak(View trak, Probe& p) {
  const auto mdia = first(box_children(trak), "mdia");
  if (mdia == std::nullopt) return;
  const auto media = box_children(mdia->payload);
  const auto hdlr = first(media, "hdlr");
  const auto minf = first(media, "minf");
  if (hdlr == std::nullopt || minf == std::nullopt || hdlr->payload.size() < 12) return;
  const auto stbl = first(box_children(minf->payload), "stbl");
  if (stbl == std::nullopt) return;
  const auto stsd = first(box_children(stbl->payload), "stsd");
  // Eight bytes of version, flags and entry count come before the entries. The count is not used;
  // the box sizes decide how many there are.
  if (stsd == std::nullopt || stsd->payload.size() < 8) return;
  const auto entries = box_children(stsd->payload.subspan(8));
  if (entries.empty()) return;
  const Box& entry = entries.front();
  // The handler type follows four bytes of version and flags and four more bytes, hence the
  // minimum of 12 above.
  const std::string_view handler = four(hdlr->payload.subspan(8));
  if (handler == "soun") {
    if (entry.type == "mp4a") {
      p.audio.push_back(esds_codec(entry.payload).value_or("aac"));
    } else {
      p.audio.push_back(mp4_audio_name(entry.type));
    }
  } else if (handler == "vide") {
    p.video.push_back(mp4_video_name(entry.type));
    // Width and height are 16-bit numbers at offsets 24 and 26, so 28 bytes are needed. A shorter
    // entry still gives its codec name.
    if (entry.payload.size() >= 28) {
      if (!p.width) p.width = static_cast<std::uint32_t>(be(entry.payload.subspan(24, 2)));
      if (!p.height) p.height = static_cast<std::uint32_t>(be(entry.payload.subspan(26, 2)));
    }
  }
}

}  // namespace

std::optional<Probe> probe_mp4(ProbeFile& file) {
  std::string container = "mp4";
  const std::uint64_t end = file.size();
  for (std::size_t i = 0; i < kTopLevelLimit; ++i) {
    const std::uint64_t start = file.pos();
    // The first test keeps the subtraction from wrapping, because the last seek may have gone past
    // the end. This is also the way out for a file without "moov".
    if (start > end || end - start < 8) return std::nullopt;
    std::uint8_t head[16];
    if (!file.read({head, 8})) return std::nullopt;
    std::uint64_t size = be({head, 4});
    std::uint64_t header = 8;
    if (size == 1) {
      if (!file.read({head + 8, 8})) return std::nullopt;
      size = be({head + 8, 8});
      header = 16;
    } else if (size == 0) {
      size = end - start;
    }
    // Keeps size - header from wrapping below, and makes each step move forward.
    if (size < header) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
    if (type == "moov") {
      // The file stands just after the box header here, at the payload. The result is returned at
      // once, so "ftyp" affects the container name when it comes before "moov".
      auto payload = file.read_payload(size - header);
      if (!payload) return std::nullopt;
      Probe p;
      p.container = container;
      for (const auto& box : box_children(*payload)) {
        if (box.type == "trak") parse_trak(box.payload, p);
      }
      return p;
    }
    // The major brand lies inside the box only when the box is long enough to hold it.
    if (type == "ftyp" && size - header >= 4) {
      std::uint8_t brand[4];
      if (!file.read(brand)) return std::nullopt;
      if (std::string_view(reinterpret_cast<const char*>(brand), 4) == "qt  ") container = "mov";
    }
    // Counted from the box's start, since reading the brand may have moved the file position.
    file.seek(saturating_add(start, size));
  }
  return std::nullopt;
}

}  // namespace zelto_play::probe
