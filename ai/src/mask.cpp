/*
 * Swaps path components that equal the user name for "{USER}": with "kim", "/home/kim/kimchi"
 * becomes "/home/{USER}/kimchi".
 */
#include "zelto_ai/mask.hpp"

namespace zelto_ai {

std::string mask_path(std::string_view path, std::string_view user) {
  // An empty name would match the empty piece before a leading "/".
  if (user.empty()) return std::string(path);
  std::string out;
  out.reserve(path.size());
  std::size_t i = 0;
  while (i < path.size()) {
    const std::size_t sep = std::min(path.find_first_of("/\\", i), path.size());
    const std::string_view piece = path.substr(i, sep - i);
    out += piece == user ? std::string_view("{USER}") : piece;
    if (sep < path.size()) out += path[sep];
    i = sep + 1;
  }
  return out;
}

}  // namespace zelto_ai
