// Making the pieces of a proposed name safe to create: the value clean-up applied to every
// formatted value, and the guard of one path component.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto_rename::sanitize {

// Characters file names may not hold are replaced or dropped, control characters become
// spaces, and White_Space runs collapse to one space with none at either end.
std::string clean_value(std::string_view value);

// The safe form of one path component: clean_value, no trailing "." or " ", and a "_" in
// front of a reserved device name. May be empty.
std::string sanitize_component(std::string_view component);

// Whether the component names a DOS device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$,
// CONOUT$), by its text before the first ".".
bool is_reserved(std::string_view component);

// The text split at every "/", each piece made safe, empty pieces left out.
std::vector<std::string> split_components(std::string_view rendered);

}  // namespace zelto_rename::sanitize
