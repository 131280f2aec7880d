#include "zelto_desktop_lib/browse/asset_grants.hpp"

#include <zelto_base/path_text.hpp>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

namespace zelto_desktop_lib::browse {

namespace {

// realpath: every link and "." or ".." component resolved; none when anything is missing.
std::optional<std::string> resolved(const std::filesystem::path& p) {
  // The system would read a path with a NUL byte only up to it: a shorter path.
  if (p.empty() || p.native().find('\0') != std::string::npos) return std::nullopt;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(p.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

std::string_view parent_of(std::string_view key) {
  const auto slash = key.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return key == "/" ? std::string_view() : std::string_view("/");
  return key.substr(0, slash);
}

}  // namespace

bool AssetGrants::add(const std::filesystem::path& p, Reach reach) {
  auto real = resolved(p);
  if (!real) return false;
  std::lock_guard lock(mu_);
  grants_.emplace(zelto_base::path_text::key(*real), reach);
  return true;
}

bool AssetGrants::grant_tree(const std::filesystem::path& folder) {
  return add(folder, Reach::tree);
}

bool AssetGrants::grant_file(const std::filesystem::path& file) {
  return add(file, Reach::file);
}

bool AssetGrants::grant_children(const std::filesystem::path& folder) {
  return add(folder, Reach::children);
}

bool AssetGrants::allows(const std::filesystem::path& path) const {
  auto real = resolved(path);
  if (!real) return false;
  const std::string key = zelto_base::path_text::key(*real);
  const std::string_view parent = parent_of(key);
  std::lock_guard lock(mu_);
  for (const auto& [grant, reach] : grants_) {
    switch (reach) {
      case Reach::file:
        if (key == grant) return true;
        break;
      case Reach::children:
        if (key == grant || parent == grant) return true;
        break;
      case Reach::tree:
        if (zelto_base::path_text::under(key, grant)) return true;
        break;
    }
  }
  return false;
}

}  // namespace zelto_desktop_lib::browse
