// Public nicknames: suggestions made of two words of the user's language and two digits,
// and the check every nickname passes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelto_share::nickname {

// The same locale and seed always give the same nickname; every suggestion is valid.
std::string suggest(std::string_view locale, std::uint64_t seed);

// 3 to 24 bytes, an ASCII letter first, then ASCII letters, digits, "-" and "_". Not trimmed.
bool is_valid(std::string_view text);

}  // namespace zelto_share::nickname
