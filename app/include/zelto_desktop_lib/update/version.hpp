// Version numbers of this program and of the releases the update service names.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::update {

// The running program's version; every query and comparison uses it.
std::string_view current_version();

// The numbers of a version text: white space trimmed, leading lower-case "v"s dropped,
// pieces split at ".", "-" and "+", taken while each is a 64-bit decimal number.
std::vector<std::uint64_t> version_parts(std::string_view text);

// Whether `candidate` is strictly newer than `current` (lists compared number by number,
// a longer list newer than its prefix).
bool newer(std::string_view candidate, std::string_view current);

}  // namespace zelto_desktop_lib::update
