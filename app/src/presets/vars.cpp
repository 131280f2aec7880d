/*
 * Assembles the variables that presets are filled in with: stored destinations checked against the
 * mounted drives, plus purpose and shelf names in the requested language. It also supplies the
 * disk lookup used while planning, which tells whether a path is taken and whether it is a folder.
 */
#include "zelto_desktop_lib/presets/vars.hpp"

#include "zelto_desktop_lib/ai/preset_store.hpp"

#include <zelto_affinity/category.hpp>
#include <zelto_ai/presets.hpp>
#include <zelto_base/path_parts.hpp>
#include <zelto_i18n/i18n.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace zelto_desktop_lib {

namespace {

zelto_i18n::I18n translator(const std::optional<std::string>& lang) {
  return zelto_i18n::I18n(
      zelto_i18n::Locale::of_request(lang ? std::optional<std::string_view>(*lang) : std::nullopt));
}

// A stored destination holds only while a mounted drive holds it: an unplugged drive's
// mount path would otherwise be created on the system disk.
std::optional<zelto_fsops::Path> on_a_drive(const std::optional<zelto_fsops::Path>& stored,
                                            const std::optional<zelto_fsops::Path>& fallback,
                                            const zelto_ai::presets::ScanFacts& facts) {
  // The fallback may itself be empty, in which case the variable stays unset.
  if (!stored) return fallback;
  const bool held = std::any_of(facts.drives.begin(), facts.drives.end(), [&](const auto& d) {
    return zelto_base::path_parts::starts_with(stored->native(), d.mount.native());
  });
  return held ? stored : fallback;
}

bool lstat_ok(const zelto_fsops::Path& p, struct stat& st) {
  // lstat looks at the link itself, so a dead link still occupies its name.
  return ::lstat(p.c_str(), &st) == 0;
}

// A place that cannot be looked at counts as taken, so nothing is planned onto it.
bool taken(const zelto_fsops::Path& p) {
  struct stat st {};
  // errno is read straight after the failed lstat. Only ENOENT means free; a denied folder, for
  // instance, counts as taken.
  return lstat_ok(p, st) || errno != ENOENT;
}

}  // namespace

std::map<std::string, std::string> purpose_names_in(const std::optional<std::string>& lang) {
  const auto t = translator(lang);
  std::map<std::string, std::string> out;
  for (const auto c : zelto_affinity::category::kAll) {
    const std::string id(zelto_affinity::category::id(c));
    // The id is both the map key and the tail of the message key, so a new category needs a
    // matching "cat-" message.
    out[id] = t.t("cat-" + id);
  }
  return out;
}

std::map<std::string, std::string> shelf_names_in(const std::optional<std::string>& lang) {
  const auto t = translator(lang);
  std::map<std::string, std::string> out;
  for (const auto shelf : zelto_ai::tidy::kShelves) {
    const std::string id(shelf);
    out[id] = t.t("tidy-shelf-" + id);
  }
  return out;
}

zelto_ai::Vars preset_vars(const std::filesystem::path& data_dir,
                           const zelto_ai::presets::ScanFacts& facts,
                           const std::optional<std::string>& lang) {
  const zelto_ai::Vars defaults = zelto_ai::presets::default_vars(facts);
  // The defaults serve twice: as a whole when no variables can be read, and one by one for a
  // destination whose drive is gone.
  zelto_ai::Vars vars = ai::read_vars(data_dir).value_or(defaults);
  vars.target = on_a_drive(vars.target, defaults.target, facts);
  vars.library = on_a_drive(vars.library, defaults.library, facts);
  // Overwrites names that came with the stored variables, so they follow the language of this
  // call.
  vars.purpose_names = purpose_names_in(lang);
  vars.shelf_names = shelf_names_in(lang);
  return vars;
}

zelto_ai::tidy::Disk disk_lookup() {
  return zelto_ai::tidy::Disk{taken, [](const zelto_fsops::Path& p) {
                                struct stat st {};
                                // Because of lstat, a link to a folder does not count as a folder.
                                return lstat_ok(p, st) && S_ISDIR(st.st_mode);
                              }};
}

}  // namespace zelto_desktop_lib
