// The orders in which listings reach the interface.
#pragma once

#include "zelto_desktop_lib/browse/entry.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::browse {

// The full Unicode lower-case mapping of a UTF-8 name (language-independent, final sigma
// by context). Invalid sequences become U+FFFD.
std::string lower_name(std::string_view name);

// Whether `a` goes before `b` in a folder listing: folders first, then the lower-cased
// names as UTF-8 bytes.
bool lowercase_key(const Entry& a, const Entry& b);

// Stable: folders before files, then by lower-cased name.
void sort_listing(std::vector<Entry>& entries);

// Stable: by lower-cased name only, folders mixed in.
void sort_media(std::vector<Entry>& entries);

// The positions of `entries` in sort_media order, for callers that carry more than the
// entries along.
std::vector<std::size_t> media_order(const std::vector<Entry>& entries);

}  // namespace zelto_desktop_lib::browse
