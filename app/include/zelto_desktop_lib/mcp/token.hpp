// The MCP server's access token: "zlt_" and 64 lowercase hex digits, kept only in the
// keychain under "mcp-token". No function here logs or returns it in an error text.
#pragma once

#include <zelto_platform/keychain.hpp>

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::mcp {

inline constexpr std::string_view kTokenAccount = "mcp-token";
inline constexpr std::string_view kTokenPrefix = "zlt_";

// 2n lowercase hex digits of n bytes from getentropy, or the entropy source's error text.
std::expected<std::string, std::string> random_hex(std::size_t bytes);

// The stored token; a keychain failure and an empty entry both give none.
std::optional<std::string> load_token(zelto_platform::keychain::Keychain& keychain);

// Makes a token, stores it (creating or replacing the entry) and returns it; the error is
// the display text of the entropy source's or the keychain's failure.
std::expected<std::string, std::string> new_token(zelto_platform::keychain::Keychain& keychain);

// Equal length, then every byte compared without an early exit.
bool same_secret(std::string_view a, std::string_view b);

}  // namespace zelto_desktop_lib::mcp
