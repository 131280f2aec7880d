// Why the assistant declined a request.
#pragma once

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <set>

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

void to_json(zelto_base::record::Json& j, const Reason& r);
void to_json(zelto_base::record::Json& j, const Refusal& r);

}  // namespace zelto_ai::refusal
