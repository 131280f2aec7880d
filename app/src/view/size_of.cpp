#include "zelto_desktop_lib/view/size_of.hpp"

#include <zelto_base/path_text.hpp>

namespace zelto_desktop_lib::view {

std::optional<std::uint64_t> size_of(const ScanView& view, const std::filesystem::path& path) {
  const std::string text = zelto_base::path_text::lossy(path.native());
  for (const auto& category : view.categories) {
    for (const auto& row : category.top) {
      if (row.path == text) return row.total_bytes;
    }
  }
  for (const auto& row : view.mixed) {
    if (row.path == text) return row.total_bytes;
  }
  return std::nullopt;
}

}  // namespace zelto_desktop_lib::view
