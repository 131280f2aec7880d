// The holding folder's name in each interface language.
#pragma once

#include <string>
#include <vector>

namespace zelto_desktop_lib {

// The "hold-folder" text of the eight languages, in the catalogue's language order.
std::vector<std::string> hold_names();

}  // namespace zelto_desktop_lib
