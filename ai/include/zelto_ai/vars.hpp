// The presets' variables, as presets.json stores them and preset_list sends them.
#pragma once

#include <zelto_base/record.hpp>
#include <zelto_fsops/path_json.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>

namespace zelto_ai {

struct Vars {
  std::uint32_t idle_days = 90;
  std::uint64_t min_bytes = 1073741824;
  std::optional<zelto_fsops::Path> target;
  std::optional<zelto_fsops::Path> library;
  std::map<std::string, std::string> purpose_names;  // folder names by purpose word
  bool loose_images_only = false;
  std::map<std::string, std::string> shelf_names;  // shelf folder names by shelf word
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Vars& out);

// Fails with the invalid-UTF-8 path text when `target` or `library` is not UTF-8.
std::expected<zelto_base::record::Json, std::string> write_json(const Vars& vars);

}  // namespace zelto_ai
