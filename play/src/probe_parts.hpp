// The two container walks of the probe; each starts at offset 0 of a sniffed file.
#pragma once

#include "probe_file.hpp"
#include "zelto_play/probe.hpp"

namespace zelto_play::probe {

std::optional<Probe> probe_matroska(ProbeFile& file);
std::optional<Probe> probe_mp4(ProbeFile& file);

}  // namespace zelto_play::probe
