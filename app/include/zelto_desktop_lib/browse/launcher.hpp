// How a browsed folder can be started: a Steam game through the Steam client.
#pragma once

#include <zelto_base/record.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::browse {

struct Launcher {
  std::string kind;    // "steam"
  std::string label;   // the manifest's name, else the folder's name
  std::string target;  // "steam://rungameid/<appid>"
};

void to_json(zelto_base::record::Json& j, const Launcher& l);

// The launcher of `folder`, or none. A Steam game is a folder in a library's
// steamapps/common whose library holds an appmanifest_*.acf naming it as installdir.
std::optional<Launcher> launcher(std::string_view folder);

// The quoted text after the first quoted `key` in a Steam key-value text, unescaped as
// nothing; none when the key or a following quoted text is missing.
std::optional<std::string_view> manifest_value(std::string_view text, std::string_view key);

}  // namespace zelto_desktop_lib::browse
