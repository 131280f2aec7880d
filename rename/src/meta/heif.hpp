// The EXIF item of a HEIF-family file (HEIC, AVIF), found by libheif's container reader.
#pragma once

#include "zelto_rename/meta/source.hpp"

#include <optional>
#include <string>

namespace zelto_rename::meta::photo {

// The TIFF-structured block of the primary image's EXIF item, at most 4 MiB.
std::optional<std::string> heif_exif(const Source& file);

}  // namespace zelto_rename::meta::photo
