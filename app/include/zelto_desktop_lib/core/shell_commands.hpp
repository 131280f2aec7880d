// The shell's own commands: the window's theme and maximised state, the folder picker and
// opening the documentation and partner pages.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::shell {

// The documentation site's base address, without a trailing slash.
inline constexpr std::string_view kDocsSite = "https://docs.zelto.app";

// The documentation page `path` in the language `lang` (Korean when missing or unknown).
std::string docs_url(std::string_view path, const std::optional<std::string>& lang);

// The address `open_site` opens for `page`; the page itself as the error when unlisted.
std::expected<std::string, std::string> site_url(std::string_view page,
                                                 const std::optional<std::string>& lang,
                                                 const std::optional<std::string>& chapter);

void add_shell_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::shell
