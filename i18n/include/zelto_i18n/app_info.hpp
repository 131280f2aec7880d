// The bodies of the "app_info" and "tr_count" commands.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_i18n {

// What the application knows about itself when the interface asks.
struct AppFacts {
  std::string version;                   // the program's version
  std::string device_name;               // the host name
  std::optional<std::string> downloads;  // the folder the home screen offers; none without home
  std::string data_dir;                  // path bytes
  bool mpv = false;                      // the player helper's library was found
};

// The AppInfo reply: version, device_name, downloads, platform, locale, locales, texts, mpv,
// data_dir, in that order. `lang` missing, null or unknown selects Korean. Paths become text with
// invalid UTF-8 replaced by U+FFFD.
nlohmann::ordered_json app_info(std::optional<std::string_view> lang, const AppFacts& facts);

// The message `id` in the language `lang` (Korean when missing or unknown) with the one
// argument `count`; an id no file defines answers the id itself.
std::string tr_count(std::optional<std::string_view> lang, std::string_view id,
                     std::uint32_t count);

}  // namespace zelto_i18n
