// Why the assistant declined a request.
#pragma once

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_ai::refusal {

enum class Reason : std::uint8_t { Delete, System, NotFound, Unsupported };

inline constexpr std::array<zelto_base::record::Variant<Reason>, 4> kReasons{{
    {Reason::Delete, "delete"},
    {Reason::System, "system"},
    {Reason::NotFound, "not_found"},
    {Reason::Unsupported, "unsupported"},
}};

struct Refusal {
  std::set<Reason> reasons;   // each once, in enumeration order
  bool windows_made = false;  // about leftovers the operating system makes itself
};

// The request lower-cased (full Unicode) and its words: the runs of alphanumeric
// characters of any script; everything else separates.
struct Words {
  std::string lower;
  std::vector<std::string> words;
};
Words words(std::string_view request);

// The request asks to delete, remove or empty something.
bool asks_delete(const Words& w);
// The request names files the operating system makes itself (update leftovers,
// temporary files, caches).
bool system_made(const Words& w);

// The reasons a planner reply states under "declined", in its order (repeats kept):
// recognised codes only, none when the reply holds no readable object.
std::vector<Reason> declared(std::string_view reply);

// The declared reasons merged with what the request itself asks; none when no reason
// remains (naming system files alone is no refusal).
std::optional<Refusal> refusal(std::string_view request, const std::vector<Reason>& declared);

void to_json(zelto_base::record::Json& j, const Reason& r);
void to_json(zelto_base::record::Json& j, const Refusal& r);

}  // namespace zelto_ai::refusal
