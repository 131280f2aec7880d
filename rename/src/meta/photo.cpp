/*
 * Gets the camera, position and time of a photo from its EXIF data. read() tells the container by
 * its first twelve bytes and has the matching function return the TIFF-structured block inside.
 * parse_exif() gives that block to Exiv2, and result_of() turns the decoded tags into a Result.
 * TIFF files need no extraction, as the file itself has that structure.
 */
#include "zelto_rename/meta/photo.hpp"

#include "../text.hpp"
#include "bytes.hpp"
#include "heif.hpp"

#include <zelto_base/path_text.hpp>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <mutex>
#include <utility>

namespace zelto_rename::meta::photo {

namespace {

using bytes::be16;
using bytes::be32;
using bytes::le32;

constexpr std::size_t kMostExif = 4u << 20;
constexpr std::size_t kFirstTiffRead = 1u << 20;
constexpr std::uint64_t kMostTiffRetry = 64u << 20;
constexpr int kMostJpegMarkers = 256;
constexpr int kMostPngChunks = 8192;
constexpr int kMostWebpChunks = 1024;

// The length is given explicitly because the zero bytes would otherwise end the literal early.
constexpr std::string_view kExifHeader{"Exif\0\0", 6};
constexpr std::string_view kPng{"\x89PNG\r\n\x1a\n", 8};

const char* group_of(Context c) {
  switch (c) {
    case Context::tiff:
      return "Image";
    case Context::exif:
      return "Photo";
    case Context::gps:
      return "GPSInfo";
  }
  return "Image";
}

// The pointer leads into the data held by `exif` and must not outlive it. A tag for which Exiv2
// cannot build a key counts as absent.
const Exiv2::Exifdatum* entry(const Exif& exif, std::uint16_t tag, Context c) {
  try {
    const auto it = exif.data().findKey(Exiv2::ExifKey(tag, group_of(c)));
    if (it == exif.data().end()) return nullptr;
    return &*it;
  } catch (const Exiv2::AnyError&) {
    return nullptr;
  }
}

// Exiv2's warnings about damaged files would go to stderr; and its XMP toolkit must be set
// up once before two threads may decode.
void prepare_exiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

// Walks the segments behind the two-byte start marker, which read() has already checked. Each turn
// starts with `at` on a marker, and the marker limit ends the walk in a damaged file.
std::optional<std::string> jpeg_exif(const Source& file) {
  std::uint64_t at = 2;
  for (int i = 0; i < kMostJpegMarkers; ++i) {
    const auto mark = file.read(at, 2);
    if (!mark || bytes::u8(*mark, 0) != 0xFF) return std::nullopt;
    std::uint8_t code = bytes::u8(*mark, 1);
    at += 2;
    // A marker may be preceded by extra 0xFF fill bytes; the code is the first byte that differs.
    while (code == 0xFF) {
      const auto fill = file.read(at++, 1);
      if (!fill) return std::nullopt;
      code = bytes::u8(*fill, 0);
    }
    // After a scan starts, compressed picture data follows instead of segments, so the search ends
    // there or at the end marker.
    if (code == 0xD9 || code == 0xDA) return std::nullopt;
    // These markers stand alone. Reading a length after them would put the walk out of step.
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue;
    const auto len_bytes = file.read(at, 2);
    if (!len_bytes) return std::nullopt;
    const std::uint16_t len = be16(*len_bytes, 0);
    if (len < 2) return std::nullopt;
    if (code == 0xE1) {
      // The length includes its own two bytes: 18 means 16 bytes of payload at `at + 2` and the
      // next marker at `at + 18`.
      const auto segment = file.read(at + 2, len - 2u);
      if (!segment) return std::nullopt;
      // XMP uses the same segment type, so one without the EXIF header is passed over and the walk
      // goes on.
      if (segment->size() > 7 && segment->starts_with(kExifHeader)) return segment->substr(6);
    }
    at += len;
  }
  return std::nullopt;
}

std::optional<std::string> png_exif(const Source& file) {
  std::uint64_t at = 8;
  for (int i = 0; i < kMostPngChunks; ++i) {
    const auto head = file.read(at, 8);
    if (!head) return std::nullopt;
    const std::uint32_t len = be32(*head, 0);
    const auto type = std::string_view(*head).substr(4, 4);
    if (type == "IEND") return std::nullopt;
    if (type == "eXIf") {
      if (len > kMostExif) return std::nullopt;
      return file.read(at + 8, len);
    }
    // Length, type and checksum add 12 bytes to the data of each chunk.
    at += 12 + std::uint64_t{len};
  }
  return std::nullopt;
}

std::optional<Result> result_of(const std::optional<Exif>& exif) {
  if (!exif) return std::nullopt;
  Result r;
  r.camera = ascii_field(*exif, 272, Context::tiff);
  auto lat = gps_coord(*exif, 2, 1, 'S', 90);
  auto lon = gps_coord(*exif, 4, 3, 'W', 180);
  // Half a position is worthless, so both coordinates are set or neither is.
  if (lat && lon) {
    r.lat = lat;
    r.lon = lon;
  }
  r.taken = taken(*exif);
  return r;
}

// TIFF and the raw formats built on it: the first MiB, and the whole file when that
// lacked the date (the EXIF block of a raw file may lie far inside it).
std::optional<Result> tiff_result(const Source& file) {
  const auto head =
      file.read(0, static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kFirstTiffRead)));
  if (!head) return std::nullopt;
  auto first = result_of(parse_exif(*head));
  // A 30 MiB file without a date in its first MiB is read whole, while a 100 MiB one keeps the
  // first result. If the second parse finds nothing at all, the first result stands.
  if ((!first || !first->taken) && file.size() > kFirstTiffRead && file.size() <= kMostTiffRetry) {
    if (const auto whole = file.read(0, static_cast<std::size_t>(file.size()))) {
      if (auto second = result_of(parse_exif(*whole))) return second;
    }
  }
  return first;
}

}  // namespace

std::optional<Exif> parse_exif(std::string_view tiff) {
  // This limit also keeps the size within the 32 bits that the decoder call below casts it to.
  if (tiff.size() > kMostTiffRetry) return std::nullopt;
  prepare_exiv2();
  auto data = std::make_shared<Exiv2::ExifData>();
  Exiv2::IptcData iptc;
  Exiv2::XmpData xmp;
  try {
    Exiv2::TiffParser::decode(*data, iptc, xmp, reinterpret_cast<const Exiv2::byte*>(tiff.data()),
                              static_cast<std::uint32_t>(tiff.size()));
  } catch (...) {
    // A parse that failed part-way keeps what it had decoded.
  }
  if (data->empty()) return std::nullopt;
  return Exif(std::move(data));
}

std::optional<std::string> ascii_field(const Exif& exif, std::uint16_t tag, Context context) {
  const auto* e = entry(exif, tag, context);
  if (!e || e->typeId() != Exiv2::asciiString) return std::nullopt;
  std::string raw = e->toString();
  // Cuts at the first zero byte. Without one, find() returns npos and the minimum leaves the
  // length as it is.
  raw.resize(std::min(raw.size(), raw.find('\0')));
  const std::string value = zelto_base::path_text::lossy(raw);
  const auto trimmed = text::trim(value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Turns three fractions for degrees, minutes and seconds into signed degrees. 37/1, 33/1 and
// 5904/100 give 37 + 0.55 + 0.0164 = 37.5664.
std::optional<double> gps_coord(const Exif& exif, std::uint16_t value_tag, std::uint16_t ref_tag,
                                char negative, double limit) {
  const auto* e = entry(exif, value_tag, Context::gps);
  if (!e || e->typeId() != Exiv2::unsignedRational || e->count() < 3) return std::nullopt;
  const auto* values = dynamic_cast<const Exiv2::URationalValue*>(&e->value());
  if (!values || values->value_.size() < 3) return std::nullopt;
  double parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& [num, den] = values->value_[i];
    // A zero denominator gives infinity or NaN here, which the isfinite() test below turns into
    // "no position".
    parts[i] = static_cast<double>(num) / static_cast<double>(den);
  }
  double degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
  if (!std::isfinite(degrees) || degrees > limit) return std::nullopt;
  const auto ref = ascii_field(exif, ref_tag, Context::gps);
  // Setting bit 0x20 folds the letter to lower case, so "s" works like "S". Without a usable
  // reference the value stays positive.
  if (ref && ref->size() == 1 && ((*ref)[0] | 0x20) == (negative | 0x20)) degrees = -degrees;
  return degrees;
}

std::optional<DateTime> taken(const Exif& exif) {
  // Ordered by how close each is to the moment of the shot: original, digitized, last changed. A
  // value that does not parse falls through to the next.
  const std::pair<std::uint16_t, Context> sources[] = {
      {36867, Context::exif}, {36868, Context::exif}, {306, Context::tiff}};
  for (const auto& [tag, context] : sources) {
    if (const auto value = ascii_field(exif, tag, context)) {
      if (auto dt = DateTime::parse(*value)) return dt;
    }
  }
  return std::nullopt;
}

std::optional<std::string> webp_exif(const Source& file) {
  std::uint64_t at = 12;
  for (int i = 0; i < kMostWebpChunks; ++i) {
    const auto head = file.read(at, 8);
    if (!head) return std::nullopt;
    const std::uint32_t len = le32(*head, 4);
    if (std::string_view(*head).substr(0, 4) == "EXIF") {
      if (len > kMostExif) return std::nullopt;
      auto data = file.read(at + 8, len);
      // The block may carry the JPEG-style header; parse_exif() needs it to start at the TIFF
      // structure.
      if (data && data->starts_with(kExifHeader)) data->erase(0, kExifHeader.size());
      return data;
    }
    // Chunks are padded to an even length, so a chunk of 5 bytes moves `at` by 14.
    at += 8 + std::uint64_t{len} + (len & 1);
  }
  return std::nullopt;
}

std::optional<Result> read(const Source& file) {
  // Source::read() refuses a range past the end, so a file under 12 bytes is read at its own
  // length.
  const auto head =
      file.read(0, static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), 12)));
  if (!head) return std::nullopt;
  const std::string_view h = *head;
  std::optional<std::string> block;
  if (h.starts_with("\xFF\xD8")) {
    block = jpeg_exif(file);
  } else if (h.starts_with(kPng)) {
    block = png_exif(file);
  } else if (h.size() >= 12 && h.starts_with("RIFF") && h.substr(8, 4) == "WEBP") {
    block = webp_exif(file);
  } else if (h.starts_with(std::string_view("II*\0", 4)) ||
             h.starts_with(std::string_view("MM\0*", 4))) {
    return tiff_result(file);
  } else if (h.size() >= 8 && h.substr(4, 4) == "ftyp") {
    block = heif_exif(file);
  }
  if (!block) return std::nullopt;
  return result_of(parse_exif(*block));
}

}  // namespace zelto_rename::meta::photo
