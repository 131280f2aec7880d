/*
 * Picks a container walk from the first 12 bytes of a file, not from its name, and renders the
 * resulting Probe as JSON. Input that cannot be opened, is shorter than 12 bytes or matches
 * neither family yields nullopt.
 */
#include "zelto_play/probe.hpp"

#include "probe_parts.hpp"

#include <array>

namespace zelto_play::probe {

void to_json(zelto_base::record::Json& j, const Probe& p) {
  j = zelto_base::record::Json::object();
  j["container"] = p.container;
  j["video"] = p.video;
  j["audio"] = p.audio;
  j["width"] = zelto_base::record::opt_json(p.width);
  j["height"] = zelto_base::record::opt_json(p.height);
}

std::optional<Probe> probe(std::string_view path) {
  auto file = ProbeFile::open(path);
  if (!file) return std::nullopt;
  std::array<std::uint8_t, 12> sniff{};
  if (!file->read(sniff)) return std::nullopt;
  // The sniff left the position at 12, while both walks start at 0.
  file->seek(0);
  if (sniff[0] == 0x1A && sniff[1] == 0x45 && sniff[2] == 0xDF && sniff[3] == 0xA3) {
    return probe_matroska(*file);
  }
  // An MP4 box begins with a 4-byte size, so its type is in bytes 4 to 7.
  const std::string_view box(reinterpret_cast<const char*>(sniff.data() + 4), 4);
  for (const std::string_view known : {"ftyp", "moov", "mdat", "free", "skip", "wide"}) {
    if (box == known) return probe_mp4(*file);
  }
  return std::nullopt;
}

}  // namespace zelto_play::probe
