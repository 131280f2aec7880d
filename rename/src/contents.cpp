/*
 * Chooses a metadata reader by extension and turns what it finds into naming fields. The path is
 * reader_for, then triggered, then the function for that reader, which reads the file. Audio,
 * program and most photo facts go straight into the Fields passed in, while office facts and the
 * date a photo was taken are returned for the caller to place. A file its reader cannot make sense
 * of leaves the fields as they were.
 */
#include "contents.hpp"

#include "zelto_rename/meta/audio.hpp"
#include "zelto_rename/meta/office.hpp"
#include "zelto_rename/meta/pe.hpp"
#include "zelto_rename/meta/photo.hpp"
#include "zelto_rename/work.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <span>

namespace zelto_rename::contents {

namespace {

// Extensions are compared exactly, so they must arrive in lower case: "DOCX" finds no reader. The
// four lists share no entry, so the order of the tests in reader_for does not matter.
constexpr std::array<std::string_view, 21> kOffice = {
    "docx", "docm", "dotx", "dotm", "xlsx", "xlsm", "xltx", "xltm", "pptx", "pptm", "potx",
    "potm", "ppsx", "ppsm", "odt",  "ods",  "odp",  "odg",  "ott",  "ots",  "otp"};
constexpr std::array<std::string_view, 20> kPhoto = {
    "jpg", "jpe",  "jpeg", "jfif", "png", "webp", "heic", "heif", "hif", "avif",
    "tif", "tiff", "dng",  "nef",  "cr2", "arw",  "pef",  "srw",  "nrw", "3fr"};
constexpr std::array<std::string_view, 19> kAudio = {
    "mp3", "mp2",  "m4a",  "m4b",  "m4p",  "m4r", "ogg", "spx", "wav", "wave",
    "aif", "aiff", "aifc", "flac", "opus", "ape", "mpc", "aac", "wv"};
constexpr std::array<std::string_view, 2> kExecutable = {"exe", "dll"};

// Initials and the ISO originator are derived from the author, so asking for either must also open
// the document.
constexpr std::array<std::string_view, 4> kOfficeTriggers = {"author", "initials", "created",
                                                             "iso_originator"};
constexpr std::array<std::string_view, 5> kPhotoTriggers = {"taken", "date", "camera", "lat",
                                                            "lon"};
constexpr std::array<std::string_view, 9> kAudioTriggers = {
    "artist", "album", "albumartist", "song", "title", "genre", "track", "disc", "year"};
constexpr std::array<std::string_view, 5> kProgramTriggers = {"ver", "ver_minor", "ver_tag",
                                                              "product", "company"};

bool in(std::span<const std::string_view> list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// A sum can overflow only in the direction of the offset, so the offset's sign picks the limit.
std::int64_t shifted(std::int64_t seconds, std::int32_t offset) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(seconds, static_cast<std::int64_t>(offset), &out)) {
    return offset > 0 ? std::numeric_limits<std::int64_t>::max()
                      : std::numeric_limits<std::int64_t>::min();
  }
  return out;
}

}  // namespace

// The offset is added before the split into calendar fields, so the day rolls over too: 0 with
// 32400 gives 1970-01-01T09:00:00.
DateTime local_time(std::int64_t unix_seconds, std::int32_t offset) {
  return DateTime::from_unix(shifted(unix_seconds, offset));
}

std::optional<Reader> reader_for(std::string_view ext) {
  if (in(kOffice, ext)) return Reader::office;
  if (in(kPhoto, ext)) return Reader::photo;
  if (in(kAudio, ext)) return Reader::audio;
  if (in(kExecutable, ext)) return Reader::executable;
  return std::nullopt;
}

// An empty list differs from no list: it names no trigger, so the reader does not run.
bool triggered(Reader reader, const std::optional<std::vector<std::string>>& wanted) {
  if (!wanted) return true;
  std::span<const std::string_view> triggers;
  switch (reader) {
    case Reader::office:
      triggers = kOfficeTriggers;
      break;
    case Reader::photo:
      triggers = kPhotoTriggers;
      break;
    case Reader::audio:
      triggers = kAudioTriggers;
      break;
    case Reader::executable:
      triggers = kProgramTriggers;
      break;
  }
  for (const auto& w : *wanted) {
    if (in(triggers, w)) return true;
  }
  return false;
}

OfficeFacts office_facts(const meta::Source& file, std::int32_t utc_offset) {
  OfficeFacts out;
  const auto doc = meta::office::read(file);
  if (!doc) return out;
  out.author = doc->author;
  // The author is already stored here, so a missing or unreadable date does not lose it.
  if (!doc->created) return out;
  out.created = DateTime::parse(*doc->created);
  // A time written in UTC is shown in local time; any other stands as written.
  if (out.created && (doc->created->ends_with('Z') || doc->created->ends_with('z'))) {
    // Going through seconds carries into the date: 2024-05-01T20:00:00Z with 32400 becomes
    // 2024-05-02T05:00:00.
    out.created = local_time(out.created->to_unix(), utc_offset);
  }
  return out;
}

std::optional<DateTime> set_photo_fields(Fields& f, const meta::Source& file) {
  const auto photo = meta::photo::read(file);
  if (!photo) return std::nullopt;
  if (photo->camera) f.set("camera", *photo->camera);
  // One coordinate alone is dropped. Five decimals are always written, so 37.5 gives "37.50000".
  if (photo->lat && photo->lon) {
    f.set("lat", fmt::format("{:.5f}", *photo->lat));
    f.set("lon", fmt::format("{:.5f}", *photo->lon));
  }
  return photo->taken;
}

void set_audio_fields(Fields& f, const meta::Source& file) {
  const auto tags = meta::audio::read(file);
  if (!tags) return;
  auto put = [&](std::string_view name, const std::optional<std::string>& v) {
    // A missing tag leaves an existing field alone, but a value that trims to nothing removes it,
    // as Fields::set does.
    if (v) f.set(name, *v);
  };
  put("artist", tags->artist);
  put("album", tags->album);
  put("albumartist", tags->albumartist);
  put("genre", tags->genre);
  put("song", tags->song);
  put("title", tags->song);
  if (tags->track) f.set("track", std::to_string(*tags->track));
  if (tags->disc) f.set("disc", std::to_string(*tags->disc));
  if (tags->year) f.set("year", std::to_string(*tags->year));
}

void set_program_fields(Fields& f, const meta::Source& file) {
  const auto info = meta::pe::read(file);
  if (!info) return;
  // A version that version_fields turns down does not stop the product and company from being set.
  if (info->version) work::version_fields(f, *info->version);
  if (info->product) f.set("product", *info->product);
  if (info->company) f.set("company", *info->company);
}

}  // namespace zelto_rename::contents
