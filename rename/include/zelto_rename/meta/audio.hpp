// Tags of an audio file, read by TagLib: the format is told from the content, and each
// field comes from the first tag that holds it, the format's primary tag first (ID3v2,
// then APE, then ID3v1 for MPEG).
#pragma once

#include "zelto_rename/meta/source.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zelto_rename::meta::audio {

struct Result {
  std::optional<std::string> artist;
  std::optional<std::string> album;
  std::optional<std::string> albumartist;
  std::optional<std::string> song;
  std::optional<std::string> genre;
  std::optional<std::uint32_t> track;  // never 0
  std::optional<std::uint32_t> disc;   // never 0
  std::optional<std::uint16_t> year;   // 1000 to 9999
};

// Nothing when the format is not known or the tags cannot be read.
std::optional<Result> read(const Source& file);

}  // namespace zelto_rename::meta::audio
