/*
 * Resolves links in paths that may not fully exist yet. `resolved` follows links through the
 * longest prefix the system can resolve, while `placed` resolves just the folder and keeps the
 * last name. If /a/l links to /data, `resolved` gives /data and `placed` gives /a/l.
 */
#include "where.hpp"

#include <zelto_base/path_parts.hpp>

#include <stdlib.h>

#include <memory>
#include <string_view>
#include <vector>

namespace zelto_fsops::check::where {

namespace {

namespace parts = zelto_base::path_parts;

std::optional<std::string> real_path(const std::string& p) {
  // Given a null buffer, `realpath` allocates the result itself, hence the `free` deleter.
  std::unique_ptr<char, decltype(&std::free)> r(::realpath(p.empty() ? "." : p.c_str(), nullptr),
                                                &std::free);
  if (!r) return std::nullopt;
  return std::string(r.get());
}

}  // namespace

std::optional<std::string> resolved(const Path& path) {
  const std::string_view text = path.native();
  // `c_str()` would end at the NUL and `realpath` would answer for a shorter, different path.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const auto comps = parts::components(text);
  // Longest prefix first. For /l/new/../x, with /l linking to /data and no /l/new, the prefix /l
  // resolves to /data; "new" is added, ".." takes it off, and the result is /data/x.
  for (std::size_t k = comps.size(); k > 0; --k) {
    std::string prefix;
    for (std::size_t i = 0; i < k; ++i) prefix = parts::join(prefix, comps[i]);
    auto base = real_path(prefix);
    if (!base) continue;
    std::vector<std::string> out;
    for (const auto c : parts::components(*base)) out.emplace_back(c);
    for (std::size_t i = k; i < comps.size(); ++i) {
      if (comps[i] == "..") {
        // The first component stays, so surplus ".." stops at the root.
        if (out.size() > 1) out.pop_back();
      } else if (comps[i] != ".") {
        out.emplace_back(comps[i]);
      }
    }
    std::string joined;
    for (const auto& c : out) joined = parts::join(joined, c);
    return joined;
  }
  return real_path(".");
}

std::string placed(const Path& path) {
  const std::string_view text = path.native();
  const auto name = parts::file_name(text);
  const auto front = parts::before_name(text);
  if (name && front) {
    if (auto folder = resolved(Path(front->empty() ? "." : std::string(*front)))) {
      return parts::join(*folder, *name);
    }
  }
  return resolved(path).value_or(std::string(text));
}

}  // namespace zelto_fsops::check::where
