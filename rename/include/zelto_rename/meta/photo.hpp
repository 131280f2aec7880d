// Camera, position and time of a photo, from the EXIF block of a JPEG, PNG, WebP, TIFF
// (and TIFF-based raw) or HEIF/AVIF file. The containers are walked here within fixed
// bounds; the EXIF block itself is parsed by Exiv2's TIFF parser, keeping what a damaged
// block still delivers.
#pragma once

#include "zelto_rename/fields.hpp"
#include "zelto_rename/meta/source.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Exiv2 {
class ExifData;
}

namespace zelto_rename::meta::photo {

struct Result {
  std::optional<std::string> camera;
  std::optional<double> lat;  // decimal degrees, south negative; set only with `lon`
  std::optional<double> lon;  // west negative
  std::optional<DateTime> taken;
};

// The IFD a tag is looked up in.
enum class Context { tiff, exif, gps };

// A parsed EXIF block.
class Exif {
 public:
  explicit Exif(std::shared_ptr<const Exiv2::ExifData> data) : data_(std::move(data)) {}
  const Exiv2::ExifData& data() const { return *data_; }

 private:
  std::shared_ptr<const Exiv2::ExifData> data_;
};

// A TIFF-structured EXIF block ("II*\0..." or "MM\0*..."); none when not even part of it
// could be read.
std::optional<Exif> parse_exif(std::string_view tiff);

// The first value of an ASCII field, trimmed of white space and NULs; none when empty.
std::optional<std::string> ascii_field(const Exif& exif, std::uint16_t tag, Context context);

// Degrees from a GPS position (three rationals) and its reference: negative when the
// reference is `negative` (either case); none beyond `limit` or when not finite.
std::optional<double> gps_coord(const Exif& exif, std::uint16_t value_tag, std::uint16_t ref_tag,
                                char negative, double limit);

// DateTimeOriginal, else DateTimeDigitized, else DateTime, as written.
std::optional<DateTime> taken(const Exif& exif);

// The EXIF chunk of a WebP file, without its "Exif\0\0" prefix.
std::optional<std::string> webp_exif(const Source& file);

// Nothing when the file is no photo or carries no EXIF data.
std::optional<Result> read(const Source& file);

}  // namespace zelto_rename::meta::photo
