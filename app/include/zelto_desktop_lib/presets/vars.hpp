// The preset variables in force for a scan: presets.json over the defaults, with the
// purpose and shelf folder names of the request's language.
#pragma once

#include <zelto_ai/facts.hpp>
#include <zelto_ai/tidy.hpp>
#include <zelto_ai/vars.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace zelto_desktop_lib {

// Category id -> the text of "cat-<id>", for the ten categories.
std::map<std::string, std::string> purpose_names_in(const std::optional<std::string>& lang);
// Shelf -> the text of "tidy-shelf-<shelf>", for the nine shelves.
std::map<std::string, std::string> shelf_names_in(const std::optional<std::string>& lang);

// The stored variables over default_vars of the facts (all defaults when the store cannot
// be read); a stored target or library on none of the facts' drives gives way to the
// default; the name maps always come from the language (Korean when unknown). Never fails.
zelto_ai::Vars preset_vars(const std::filesystem::path& data_dir,
                           const zelto_ai::presets::ScanFacts& facts,
                           const std::optional<std::string>& lang);

// What the loose-file planner asks of the disk, read without following links.
zelto_ai::tidy::Disk disk_lookup();

}  // namespace zelto_desktop_lib
