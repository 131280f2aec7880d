// The eight built-in clean-up plans: the catalogue, the defaults of their variables, the
// items each would act on, the judging model's questions about them, and the reading of a
// planner reply that hands a request over to one. Nothing here touches the disk.
#pragma once

#include "zelto_ai/facts.hpp"
#include "zelto_ai/qiv.hpp"
#include "zelto_ai/tidy.hpp"
#include "zelto_ai/vars.hpp"

#include <zelto_fsops/op.hpp>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_ai::presets {

using zelto_ai::Vars;

// Where a preset puts what it moves.
enum class Dest : std::uint8_t { target, library, in_place };

struct Preset {
  std::string_view id;
  std::span<const std::string_view> purposes;  // empty: every purpose but "system"
  std::string_view description;                // English; the judging model reads it
  std::optional<zelto_fsops::Mode> mode;       // none: each folder's own
  Dest dest = Dest::target;
  bool loose = false;      // tidies the loose files of the scanned folder
  bool idle_only = false;  // only folders idle for at least Vars::idle_days
};

// tidy-loose, idle-games, idle-media, idle-dev, archive-work, protect-photos, free-space,
// link-library, in this order.
std::span<const Preset> catalogue();

// Exact, case-sensitive lookup by id.
const Preset* find(std::string_view id);

// The drive whose mount holds the path, compared component by component byte for byte;
// the longest mount wins, the later one of equal length. Null when none holds it.
const DriveFact* drive_of(const std::vector<DriveFact>& drives, const zelto_fsops::Path& path);

// The variables' defaults: target on the other drive with the most free space ("Zelto"),
// library on the scanned folder's drive ("Zelto Library").
Vars default_vars(const ScanFacts& facts);

enum class ImagesOnly : std::uint8_t { not_stated, all, images };

struct Handover {
  const Preset* preset = nullptr;  // a loose-file preset
  ImagesOnly only = ImagesOnly::not_stated;
};

// A planner reply that hands the request to the loose-file preset ({"preset": "tidy-loose",
// "only": "images"}); none for any other reply.
std::optional<Handover> picked_preset(std::string_view reply);

inline constexpr std::size_t kMaxCandidates = 48;
inline constexpr std::size_t kBatchSize = 24;

// What the preset would act on, largest folders first. The loose-file preset hands over to
// tidy::candidates with `disk`.
std::vector<Candidate> candidates_on(const Preset& preset, const ScanFacts& facts, const Vars& vars,
                                     const tidy::Disk& disk = {});

struct CandidateTexts {
  std::string question;
  std::string yes;
  std::string no;
};

// The yes/no question the judging model is asked about one candidate.
CandidateTexts candidate_question(const Preset& preset, const Candidate& candidate);

// One yes/no question per candidate, ids "c0", "c1" ..., in batches of kBatchSize.
std::vector<std::vector<qiv::Question>> candidate_batches(const Preset& preset,
                                                          const std::vector<Candidate>& list);

// Which preset fits the request: the eight of the catalogue and "none".
qiv::Choice preset_question();

// The state sent with the judging model's questions. Paths go out as given: pass them
// masked.
nlohmann::json state(std::string_view request, const ScanFacts& facts, const Vars& vars);

// Copies with the user's name masked in every path (zelto_ai::mask_path).
ScanFacts masked(ScanFacts facts, std::string_view user);
Vars masked(Vars vars, std::string_view user);

}  // namespace zelto_ai::presets
