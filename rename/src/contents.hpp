// The metadata readers of the field reader: which reader a file's extension calls for,
// which wanted fields make it run, and how its facts become fields.
#pragma once

#include "zelto_rename/fields.hpp"
#include "zelto_rename/meta/source.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_rename::contents {

// Seconds since 1970 shifted east by `offset` seconds (saturating), as a calendar value.
DateTime local_time(std::int64_t unix_seconds, std::int32_t offset);

enum class Reader { office, photo, audio, executable };

// The reader of a lower-case extension, if any.
std::optional<Reader> reader_for(std::string_view ext);

// Whether `wanted` (none: everything) names one of the reader's trigger fields.
bool triggered(Reader reader, const std::optional<std::vector<std::string>>& wanted);

// Office: "author", and the document's creation date (UTC dates shifted by the offset).
struct OfficeFacts {
  std::optional<std::string> author;
  std::optional<DateTime> created;
};
OfficeFacts office_facts(const meta::Source& file, std::int32_t utc_offset);

// Photo: "camera", "lat" and "lon" together; answers the taken date.
std::optional<DateTime> set_photo_fields(Fields& f, const meta::Source& file);

// Audio: "artist", "album", "albumartist", "genre", "song" and "title", "track", "disc",
// "year".
void set_audio_fields(Fields& f, const meta::Source& file);

// Executable: "ver", "ver_minor", "ver_tag", "product", "company".
void set_program_fields(Fields& f, const meta::Source& file);

}  // namespace zelto_rename::contents
