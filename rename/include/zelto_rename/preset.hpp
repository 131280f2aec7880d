// The built-in naming rules: the default rule of each category and the work presets.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_rename::preset {

struct WorkPreset {
  std::string_view id;
  std::string_view rule;
  std::string_view example;
  std::string_view source;  // the guides or standards the rule follows
};

extern const std::array<WorkPreset, 7> kWorkPresets;

// The rule of a work preset; none for an unknown id.
std::optional<std::string_view> work_preset(std::string_view id);

// The default rule of "photo", "movie", "music" or "work", with every "[{res}]" made
// optional; none for another category.
std::optional<std::string> default_rule(std::string_view category);

}  // namespace zelto_rename::preset
