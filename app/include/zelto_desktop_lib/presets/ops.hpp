// A preset turned into operations over the facts of a scan: its candidates (each with its
// relocation) and, for the link library, further operations that move dead links aside.
#pragma once

#include <zelto_ai/facts.hpp>
#include <zelto_ai/presets.hpp>
#include <zelto_ai/vars.hpp>
#include <zelto_fsops/op.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib {

inline constexpr std::string_view kDeadLinks = "_dead-links";
inline constexpr unsigned kMaxLinkNumber = 200;

struct PresetOps {
  std::vector<zelto_ai::presets::Candidate> candidates;
  std::vector<zelto_fsops::Op> further;  // belong to no candidate
};

// The relocation a candidate proposes.
zelto_fsops::Op candidate_op(const zelto_ai::presets::Candidate& c);

// The candidates of the preset. For the link library also: every dead link in a folder of
// the library moved to _dead-links/<now>/<folder>/<name>, sorted by source then
// destination; and no link made to a folder the library already links to (in the same
// purpose folder), a taken name becoming "<name> (2)" ... "(200)", else dropped. `now` is
// seconds since 1970.
PresetOps preset_ops(const zelto_ai::presets::Preset& preset,
                     const zelto_ai::presets::ScanFacts& facts, const zelto_ai::Vars& vars,
                     std::uint64_t now);

// The operations of the candidates in order, then the further ones.
std::vector<zelto_fsops::Op> all_ops(const PresetOps& ops);

}  // namespace zelto_desktop_lib
