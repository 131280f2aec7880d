#include "zelto_rename/meta/audio.hpp"

#include "../text.hpp"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/trueaudiofile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace zelto_rename::meta::audio {

namespace {

// The items of the file's tags, its primary tag type first, then the others in the
// file's order. TagLib 1 dispatches properties() by the static type, so each tag is asked
// as what it is.
std::vector<TagLib::PropertyMap> tags_of(TagLib::File* file) {
  std::vector<TagLib::PropertyMap> out;
  auto add = [&](auto* tag) {
    if (tag) out.push_back(tag->properties());
  };
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
    add(mpeg->ID3v2Tag());
    add(mpeg->APETag());
    add(mpeg->ID3v1Tag());
  } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
    add(flac->xiphComment());
    add(flac->ID3v2Tag());
    add(flac->ID3v1Tag());
  } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
    add(wav->ID3v2Tag());
    add(wav->InfoTag());
  } else if (auto* ape = dynamic_cast<TagLib::APE::File*>(file)) {
    add(ape->APETag());
    add(ape->ID3v1Tag());
  } else if (auto* mpc = dynamic_cast<TagLib::MPC::File*>(file)) {
    add(mpc->APETag());
    add(mpc->ID3v1Tag());
  } else if (auto* wv = dynamic_cast<TagLib::WavPack::File*>(file)) {
    add(wv->APETag());
    add(wv->ID3v1Tag());
  } else if (auto* tta = dynamic_cast<TagLib::TrueAudio::File*>(file)) {
    add(tta->ID3v2Tag());
    add(tta->ID3v1Tag());
  } else {
    // One tag of the format's own kind (MP4, Ogg, AIFF ...).
    out.push_back(file->properties());
  }
  return out;
}

// The first value of an item, cut at a NUL and trimmed; empty when there is none.
std::string first_value(const TagLib::PropertyMap& props, const char* key) {
  const auto it = props.find(key);
  if (it == props.end() || it->second.isEmpty()) return {};
  std::string v = it->second.front().to8Bit(true);
  v.resize(std::min(v.size(), v.find('\0')));
  return std::string(text::trim(v));
}

// "3" or "3/12": the number before the slash, when it is not 0.
std::optional<std::uint32_t> position_of(std::string_view s) {
  s = text::trim(s.substr(0, s.find('/')));
  if (s.empty() || s.size() > 9 || !text::all_ascii_digits(s)) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) v = v * 10 + static_cast<std::uint32_t>(c - '0');
  if (v == 0) return std::nullopt;
  return v;
}

// "2019", "2019-05-01", "+2019": the first four characters as a year.
std::optional<std::uint16_t> year_of(std::string_view s) {
  if (s.size() < 4) return std::nullopt;
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.size() < 4 || !text::all_ascii_digits(s.substr(0, 4))) return std::nullopt;
  const auto y = static_cast<std::uint16_t>((s[0] - '0') * 1000 + (s[1] - '0') * 100 +
                                            (s[2] - '0') * 10 + (s[3] - '0'));
  if (y < 1000) return std::nullopt;
  return y;
}

Result result_of(const std::vector<TagLib::PropertyMap>& props) {
  auto first_text = [&](const char* key) -> std::optional<std::string> {
    for (const auto& p : props) {
      if (auto v = first_value(p, key); !v.empty()) return v;
    }
    return std::nullopt;
  };
  auto first_number = [&](const char* key) -> std::optional<std::uint32_t> {
    for (const auto& p : props) {
      if (auto n = position_of(first_value(p, key))) return n;
    }
    return std::nullopt;
  };
  Result r;
  r.artist = first_text("ARTIST");
  r.album = first_text("ALBUM");
  r.albumartist = first_text("ALBUMARTIST");
  r.song = first_text("TITLE");
  r.genre = first_text("GENRE");
  r.track = first_number("TRACKNUMBER");
  r.disc = first_number("DISCNUMBER");
  for (const auto& p : props) {
    if (auto y = year_of(first_value(p, "DATE"))) {
      r.year = y;
      break;
    }
  }
  return r;
}

std::optional<Result> read_stream(TagLib::IOStream* stream) {
  TagLib::FileRef ref(stream, false);
  if (ref.isNull() || !ref.file()->isValid()) return std::nullopt;
  return result_of(tags_of(ref.file()));
}

}  // namespace

std::optional<Result> read(const Source& file) {
  if (file.fd() < 0) {
    const auto b = file.bytes();
    TagLib::ByteVectorStream stream(TagLib::ByteVector(b.data(), static_cast<unsigned>(b.size())));
    return read_stream(&stream);
  }
  // The stream closes what it is given; it gets its own descriptor of the checked file.
  const int fd = ::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  TagLib::FileStream stream(fd, true);
  if (!stream.isOpen()) {
    ::close(fd);
    return std::nullopt;
  }
  return read_stream(&stream);
}

}  // namespace zelto_rename::meta::audio
