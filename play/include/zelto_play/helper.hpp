// The player helper mode of the executable: "--play" VIDEO ["--sub" FILE] ["--codepage" CP].
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_play::helper {

// Why a command line is refused; the name is printed as it stands.
enum class ArgsError : std::uint8_t { Usage, File, Subtitle, Codepage };
std::string_view name(ArgsError e);

// The helper's arguments for a video, an optional subtitle and an optional code page;
// none when a path is not valid UTF-8. Nothing else is checked here.
std::optional<std::vector<std::string>> helper_args(std::string_view video,
                                                    const std::optional<std::string>& subtitle,
                                                    const std::optional<std::string>& codepage);

// Runs the helper on the arguments after the program path (the first being "--play") and
// returns the process exit code: 0 played, 2 refused, 3 library missing or unusable,
// 4 playback failed. A failure prints exactly one line on standard error.
int helper_main(const std::vector<std::string>& args);

}  // namespace zelto_play::helper
