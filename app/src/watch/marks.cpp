#include "zelto_desktop_lib/cache/files.hpp"
#include "zelto_desktop_lib/watch/disk_watch.hpp"

#include <algorithm>

namespace zelto_desktop_lib::watch {

std::string join_key(std::string_view base, const std::vector<std::string_view>& pieces,
                     std::size_t n) {
  std::string out(base);
  for (std::size_t i = 0; i < n && i < pieces.size(); ++i) {
    if (out.empty() || (out.back() != '/' && out.back() != '\\')) out += '/';
    out += pieces[i];
  }
  return out;
}

bool covers(const std::vector<Mark>& list, const Mark& mark) {
  return std::any_of(list.begin(), list.end(), [&](const Mark& m) {
    if (m.tree) return cache::under(mark.key, m.key);
    return !mark.tree && m.key == mark.key;
  });
}

void add_mark(std::vector<Mark>& list, Mark mark) {
  if (covers(list, mark)) return;
  if (mark.tree) {
    std::erase_if(list, [&](const Mark& m) { return cache::under(m.key, mark.key); });
  }
  list.push_back(std::move(mark));
}

}  // namespace zelto_desktop_lib::watch
