// The order of a video's subtitle candidates.
#pragma once

#include "zelto_desktop_lib/subtitle/find.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::subtitle {

// The interface language a candidate is ranked against: up to the first '_' or '-',
// lower-cased (pt-BR gives pt).
std::string wanted_language(std::string_view lang);

// Smaller is better: 5 forced; with a language 0 the wanted one, 2 English, 4 another;
// without one 1 exact, 3 not.
std::int32_t rank(const Found& found, std::string_view wanted);

// By rank, then hearing-impaired last, then depth, then lower-cased name as bytes, then
// collection order.
void sort_candidates(std::vector<Found>& found, std::string_view wanted);

}  // namespace zelto_desktop_lib::subtitle
