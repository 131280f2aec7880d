// Standard base64 (RFC 4648 alphabet, '=' padding) for bytes carried inside JSON text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zelto_base {

std::string base64(std::span<const std::uint8_t> bytes);

}  // namespace zelto_base
