/*
 * Keeps a fixed catalogue of clean-up plans and turns a chosen plan plus the facts of a scan into
 * a short list of proposed folder moves. default_vars picks destinations from the drives,
 * candidates_on filters and places the folders, and candidate_batches words each result as a
 * yes/no question for a model. state supplies the JSON those questions refer to by key, so the two
 * must agree on names. Paths are written as given, so masked has to run on facts and vars before
 * state when the user name should not appear.
 */
#include "zelto_ai/presets.hpp"

#include "zelto_ai/mask.hpp"
#include "zelto_ai/plan_reply.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>

namespace zelto_ai::presets {

namespace {

using zelto_fsops::Mode;
using zelto_fsops::Path;
namespace path_parts = zelto_base::path_parts;

constexpr std::array<std::string_view, 1> kGame{"game"};
constexpr std::array<std::string_view, 3> kMedia{"movie", "video", "music"};
constexpr std::array<std::string_view, 1> kDev{"dev"};
constexpr std::array<std::string_view, 1> kWork{"work"};
constexpr std::array<std::string_view, 1> kPhoto{"photo"};

// An empty purpose list means every purpose except "system", and a missing mode means each folder
// brings its own. The last two flags are loose and idle_only. The description is used twice, as
// option text in preset_question and as the opening of every candidate_question, so it must read
// well in both places. Ids must stay lower case, because picked_preset lowers the model's word
// before it looks one up.
constexpr std::array<Preset, 8> kCatalogue{{
    {"tidy-loose",
     {},
     "Tidy the files lying loose in the scanned folder (for example hundreds of downloaded "
     "images): put them into a few new folders inside it by file type, and group files whose "
     "names start alike.",
     Mode::Move,
     Dest::in_place,
     true,
     false},
    {"idle-games", kGame,
     "Move games that have not been played for a long time to another drive and leave a link, "
     "so launchers still start them.",
     Mode::MoveAndLink, Dest::target, false, true},
    {"idle-media", kMedia,
     "Move films, shows, videos and music that have not been opened for a long time to another "
     "drive.",
     Mode::Move, Dest::target, false, true},
    {"idle-dev", kDev,
     "Move development projects that have not been touched for a long time to another drive "
     "and leave a link, so tools keep working.",
     Mode::MoveAndLink, Dest::target, false, true},
    {"archive-work", kWork, "Archive old work documents to another drive with a verified copy.",
     Mode::CopyVerify, Dest::target, false, true},
    {"protect-photos", kPhoto,
     "Move photo folders to another drive with a verified copy, because photos cannot be "
     "recreated.",
     Mode::CopyVerify, Dest::target, false, false},
    {"free-space",
     {},
     "Free up space on a full drive by moving its largest folders to another drive, each with "
     "the method that suits its purpose.",
     std::nullopt,
     Dest::target,
     false,
     false},
    {"link-library",
     {},
     "Build one library folder that links to every purpose folder, without moving any data.",
     Mode::LinkOnly,
     Dest::library,
     false,
     false},
}};

// Binary units, 1024 cubed and 1024 squared, stand behind the GB and MB figures given to the
// model.
constexpr std::uint64_t kGiB = 1073741824;
constexpr std::uint64_t kMiB = 1048576;
constexpr std::size_t kMaxDrives = 8;
constexpr std::string_view kNoRequest = "(none: the user picked this plan from a menu)";

// Half away from zero, to one decimal.
double one_decimal(double v) {
  return std::round(v * 10.0) / 10.0;
}

// JSON has no infinity or NaN, so such a value becomes null.
nlohmann::json number(double v) {
  if (!std::isfinite(v)) return nullptr;
  return v;
}

// 1610612736 bytes give 1.5, and a size below about 0.05 GiB rounds down to 0.
double gib(std::uint64_t bytes) {
  return one_decimal(static_cast<double>(bytes) / static_cast<double>(kGiB));
}

// The shortest plain decimal text of a number: 12 for 12.0, 1.5 for 1.5.
std::string shortest(double v) {
  // 64 characters are ample: the largest byte count comes to about 17 billion GB, with one
  // decimal.
  std::array<char, 64> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
  return std::string(buf.data(), r.ptr);
}

// A path's text for the model: invalid UTF-8 replaced, a long one cut.
std::string short_text(const Path& p) {
  return zelto_base::text::shorten(zelto_base::path_text::lossy(p.native()), 120, 117);
}

// A mount without its trailing separators (the root keeps its one).
std::string_view mount_key(std::string_view mount) {
  while (mount.size() > 1 && mount.back() == '/') mount.remove_suffix(1);
  return mount;
}

// The "system" exclusion applies just to presets without a purpose list; a listed purpose has to
// match exactly.
bool has_purpose(const Preset& p, std::string_view purpose) {
  if (p.purposes.empty()) return purpose != "system";
  return std::find(p.purposes.begin(), p.purposes.end(), purpose) != p.purposes.end();
}

std::string purpose_folder(const Vars& vars, const std::string& purpose) {
  const auto it = vars.purpose_names.find(purpose);
  return it != vars.purpose_names.end() ? it->second : purpose;
}

}  // namespace

std::span<const Preset> catalogue() {
  return kCatalogue;
}

// The result points into the static catalogue, so it stays valid for the whole run and must not be
// freed. Null means an unknown id.
const Preset* find(std::string_view id) {
  for (const auto& p : kCatalogue) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// Picks the deepest mount that contains the path. With mounts "/" and "/home", the path
// "/home/a/x" matches both, and "/home" wins with length 5 against 1. Lengths are taken without
// trailing separators, so "/data/" does not beat "/data"; on a tie the later drive wins. The
// result points into the caller's vector and lasts only as long as that vector is left unchanged.
const DriveFact* drive_of(const std::vector<DriveFact>& drives, const Path& path) {
  const DriveFact* best = nullptr;
  std::size_t best_len = 0;
  for (const auto& d : drives) {
    if (!path_parts::starts_with(path.native(), d.mount.native())) continue;
    const std::size_t len = mount_key(d.mount.native()).size();
    if (best == nullptr || len >= best_len) {
      best = &d;
      best_len = len;
    }
  }
  return best;
}

// The target is the drive with the most free space other than the one holding the scanned folder,
// and the later one wins a tie. If the scanned folder's drive is the only one, no target is set
// here, and the presets that need one then yield no candidates.
Vars default_vars(const ScanFacts& facts) {
  Vars v;
  const DriveFact* home = drive_of(facts.drives, facts.root);
  const DriveFact* target = nullptr;
  for (const auto& d : facts.drives) {
    // Compares mounts, not pointers, so a second entry for the same mount is skipped as well.
    if (home != nullptr && path_parts::same(d.mount.native(), home->mount.native())) continue;
    if (target == nullptr || d.free_bytes >= target->free_bytes) target = &d;
  }
  if (target != nullptr) v.target = target->mount / "Zelto";
  if (home != nullptr) v.library = home->mount / "Zelto Library";
  return v;
}

// Reads the hand-over that the reply contract in prompt.cpp asks for. The id is trimmed and
// lowered first, so " Tidy-Loose " still matches.
std::optional<Handover> picked_preset(std::string_view reply) {
  const auto doc = reply_json(reply);
  if (!doc || !doc->is_object()) return std::nullopt;
  const auto id = doc->find("preset");
  if (id == doc->end() || !id->is_string()) return std::nullopt;
  const Preset* p = find(zelto_base::text::lower(
      zelto_base::text::trim_white_space(id->get_ref<const std::string&>())));
  // Other catalogue ids are turned down here: a reply can hand over just a plan for loose files.
  if (p == nullptr || !p->loose) return std::nullopt;
  // A missing or unknown "only" leaves not_stated, which lets the caller tell silence from an
  // explicit "all".
  Handover h{p, ImagesOnly::not_stated};
  if (const auto only = doc->find("only"); only != doc->end() && only->is_string()) {
    const std::string word = zelto_base::text::lower(only->get_ref<const std::string&>());
    if (word == "all") h.only = ImagesOnly::all;
    if (word == "image" || word == "images") h.only = ImagesOnly::images;
  }
  return h;
}

// Filters the folders, sorts them by size, then settles mode and destination one by one. The order
// matters: sorting before the cap means that the largest usable folders are kept. Without a
// destination the list is empty.
std::vector<Candidate> candidates_on(const Preset& preset, const ScanFacts& facts, const Vars& vars,
                                     const tidy::Disk& disk) {
  if (preset.loose) {
    return tidy::candidates(facts.root, facts.loose, vars.loose_images_only, vars.shelf_names,
                            disk);
  }
  std::optional<Path> dest;
  if (preset.dest == Dest::target) dest = vars.target;
  if (preset.dest == Dest::library) dest = vars.library;
  if (!dest) return {};
  const DriveFact* dest_drive = drive_of(facts.drives, *dest);
  // Each library entry is a link, so a library on a drive without link support could hold nothing.
  if (preset.dest == Dest::library && dest_drive != nullptr && !dest_drive->links) return {};

  std::vector<const FolderFact*> picked;
  for (const auto& f : facts.folders) {
    if (!has_purpose(preset, f.purpose) || f.bytes < vars.min_bytes) continue;
    // A folder of unknown age is left out of idle plans; one exactly at the threshold gets in.
    if (preset.idle_only && (!f.idle_days || *f.idle_days < vars.idle_days)) continue;
    // Folders already under the destination are skipped, so a repeated run does not file its own
    // results again.
    if (path_parts::starts_with(f.path.native(), dest->native())) continue;
    picked.push_back(&f);
  }
  // The sort is stable, so folders of equal size keep their scan order and the numbering in
  // candidate_batches is repeatable.
  std::stable_sort(picked.begin(), picked.end(),
                   [](const FolderFact* a, const FolderFact* b) { return a->bytes > b->bytes; });

  std::vector<Candidate> out;
  for (const FolderFact* f : picked) {
    const DriveFact* drive = drive_of(facts.drives, f->path);
    std::optional<Mode> mode = preset.mode ? preset.mode : std::optional<Mode>(f->mode);
    if (preset.dest == Dest::target) {
      // A target plan has to bring the data to the other drive, which a bare link would not do, so
      // link_only turns into a plain move.
      if (mode == Mode::LinkOnly || mode == Mode::Move) mode = Mode::Move;
      // Moving within one drive would free no space. If either drive is unknown, the folder stays
      // in.
      if (drive != nullptr && dest_drive != nullptr &&
          path_parts::same(drive->mount.native(), dest_drive->mount.native())) {
        continue;
      }
      // The link is left at the old place, so it is the source drive that must support links.
      // Without that support the linking modes fall back to their plain forms, and copy_verify
      // keeps its check.
      if (drive != nullptr && !drive->links) {
        if (mode == Mode::MoveAndLink) mode = Mode::Move;
        if (mode == Mode::CopyVerifyAndLink) mode = Mode::CopyVerify;
      }
    } else {
      mode = Mode::LinkOnly;
    }
    const auto name = path_parts::file_name(f->path.native());
    if (!name) continue;
    const Path folder = *dest / purpose_folder(vars, f->purpose);
    Path dst = folder / std::string(*name);
    // Two folders with the same name and purpose would collide in one purpose folder. "Old" keeps
    // its name, the next becomes "Old (2)" and the third "Old (3)"; the number is put on the
    // original text each time, so suffixes do not pile up.
    const auto taken = [&](const Path& p) {
      return std::any_of(out.begin(), out.end(), [&](const Candidate& c) {
        return path_parts::same(c.dst.native(), p.native());
      });
    };
    const std::string text = zelto_base::path_text::lossy(*name);
    for (unsigned n = 2; taken(dst); ++n) dst = folder / (text + " (" + std::to_string(n) + ")");
    out.push_back(Candidate{*f, f->path, std::move(dst), mode});
    // The cap counts accepted folders, not the ones skipped above.
    if (out.size() >= kMaxCandidates) break;
  }
  return out;
}

// Shows the model the folder's last name, not its full path. 524288000 bytes read "500 MB" and
// 1610612736 bytes read "1.5 GB"; the unit changes at exactly one GiB.
CandidateTexts candidate_question(const Preset& preset, const Candidate& c) {
  const auto file = path_parts::file_name(c.src.native());
  const std::string name =
      file ? zelto_base::text::shorten(zelto_base::path_text::lossy(*file), 120, 117) : "";
  const std::string age = c.folder.idle_days
                              ? "last modified " + std::to_string(*c.folder.idle_days) + " days ago"
                              : "last modified date unknown";
  const std::uint64_t bytes = c.folder.bytes;
  const std::string size = bytes < kGiB
                               ? shortest(one_decimal(static_cast<double>(bytes) / kMiB)) + " MB"
                               : shortest(one_decimal(static_cast<double>(bytes) / kGiB)) + " GB";
  CandidateTexts t;
  std::string ask;
  // Idle plans ask for a judgement on age, while the others include the folder by default unless
  // the request speaks against it.
  if (preset.idle_only) {
    ask =
        "Considering the user's `request` and `idle_days_threshold` in the state, should this "
        "folder be included in the plan?";
    t.no = "The request excludes it, or it looks in active use, or including it would not help.";
  } else {
    ask =
        "Unless the user's `request` in the state excludes this folder or this kind of folder, "
        "it should be included. Should it be included?";
    t.no = "The request excludes this folder or this kind of folder.";
  }
  t.yes = "The folder fits the plan and the request.";
  t.question = "Plan: " + std::string(preset.description) + " Candidate folder: \"" + name +
               "\" (purpose: " + c.folder.purpose + ", size: " + size + ", " + age + "). " + ask;
  return t;
}

// Ids count through the whole list, not per batch, so answers from several batches can be merged
// and "c12" still means list[12]. An empty list gives no batches, which suits qiv::request, as it
// rejects an empty question list.
std::vector<std::vector<qiv::Question>> candidate_batches(const Preset& preset,
                                                          const std::vector<Candidate>& list) {
  std::vector<std::vector<qiv::Question>> batches;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i % kBatchSize == 0) batches.emplace_back();
    auto t = candidate_question(preset, list[i]);
    batches.back().push_back(
        qiv::Question{"c" + std::to_string(i),
                      qiv::Noul{std::move(t.question), std::move(t.yes), std::move(t.no)}});
  }
  return batches;
}

qiv::Choice preset_question() {
  qiv::Choice c;
  c.text =
      "The field `request` is what the user asked the disk organizer to do, in their own "
      "language. Choose the one clean-up plan that does what they asked.";
  for (const auto& p : kCatalogue) c.options.emplace_back(p.id, p.description);
  // Gives the model a way out, so it is not forced to choose a plan that does not fit.
  c.options.emplace_back("none", "None of these fits what the user asked for.");
  return c;
}

// The keys `request` and `idle_days_threshold` are quoted in the question texts; renaming one here
// means changing it there too.
nlohmann::json state(std::string_view request, const ScanFacts& facts, const Vars& vars) {
  nlohmann::json s = nlohmann::json::object();
  const std::string_view asked = zelto_base::text::trim_white_space(request);
  s["request"] =
      asked.empty() ? std::string(kNoRequest) : zelto_base::text::shorten(asked, 400, 397);
  s["idle_days_threshold"] = vars.idle_days;
  s["min_folder_gb"] = number(gib(vars.min_bytes));
  s["scanned"] = short_text(facts.root);
  s["target"] = vars.target ? nlohmann::json(short_text(*vars.target)) : nlohmann::json(nullptr);
  nlohmann::json drives = nlohmann::json::array();
  for (std::size_t i = 0; i < facts.drives.size() && i < kMaxDrives; ++i) {
    const auto& d = facts.drives[i];
    drives.push_back({{"drive", zelto_base::path_text::lossy(d.mount.native())},
                      {"free_gb", number(gib(d.free_bytes))},
                      {"total_gb", number(gib(d.total_bytes))}});
  }
  s["drives"] = std::move(drives);
  std::map<std::string, std::uint64_t> per_purpose;
  // Bytes are summed before rounding: two folders of 0.04 GiB show as 0.1, where rounding each
  // first would give 0.
  for (const auto& f : facts.folders) per_purpose[f.purpose] += f.bytes;
  nlohmann::json purposes = nlohmann::json::object();
  for (const auto& [purpose, bytes] : per_purpose) purposes[purpose] = number(gib(bytes));
  s["purpose_gb"] = std::move(purposes);
  const auto images = std::count_if(facts.loose.begin(), facts.loose.end(), [](const FileFact& f) {
    return tidy::shelf_of(f.kind) == "images";
  });
  s["loose_files"] = {{"count", facts.loose.size()}, {"images", images}};
  return s;
}

// Works on its own copy, so a caller that passes an lvalue keeps the real paths.
ScanFacts masked(ScanFacts facts, std::string_view user) {
  const auto mask = [&](Path& p) { p = mask_path(p.native(), user); };
  mask(facts.root);
  for (auto& f : facts.folders) mask(f.path);
  for (auto& d : facts.drives) mask(d.mount);
  for (auto& f : facts.loose) mask(f.path);
  return facts;
}

Vars masked(Vars vars, std::string_view user) {
  if (vars.target) vars.target = mask_path(vars.target->native(), user);
  if (vars.library) vars.library = mask_path(vars.library->native(), user);
  return vars;
}

}  // namespace zelto_ai::presets
