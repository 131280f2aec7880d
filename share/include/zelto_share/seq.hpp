// Records that may also arrive as an array of their member values in declaration order.
#pragma once

#include <zelto_base/record.hpp>

#include <string>
#include <string_view>

namespace zelto_share::detail {

// Reads the elements of `array` one by one; `read(i, item)` reads element i. Elements
// beyond `required` may be missing (their members keep the defaults already in place);
// more than `total` is refused.
template <class ReadAt>
zelto_base::record::Result read_seq(const zelto_base::json::Node& array, std::string_view type_name,
                                    std::size_t required, std::size_t total, ReadAt read) {
  const auto& items = array.items;
  for (std::size_t i = 0; i < total && i < items.size(); ++i) {
    if (auto r = read(i, items[i]); !r) return r;
  }
  if (items.size() < required) {
    return std::unexpected(zelto_base::record::ReadError{
        "invalid length " + std::to_string(items.size()) + ", expected struct " +
            std::string(type_name) + " with " + std::to_string(total) + " elements",
        array.end - 1});
  }
  if (items.size() > total) {
    return std::unexpected(
        zelto_base::record::ReadError{"trailing characters", items[total - 1].end + 1});
  }
  return {};
}

}  // namespace zelto_share::detail
