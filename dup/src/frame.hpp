// The framing of every record the duplicate finder hashes: each field preceded by its
// length in bytes, numbers little-endian.
#pragma once

#include "zelto_dup/tree.hpp"

#include <zelto_base/blake3.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace zelto_dup::frame {

inline std::array<std::uint8_t, 8> le64(std::uint64_t v) {
  std::array<std::uint8_t, 8> out{};
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
  return out;
}

inline std::array<std::uint8_t, 16> le128(u128 v) {
  std::array<std::uint8_t, 16> out{};
  for (std::size_t i = 0; i < 16; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
  return out;
}

// The first 16 bytes of a digest as a little-endian number.
inline u128 first128(const zelto_base::blake3::Digest& d) {
  u128 v = 0;
  for (std::size_t i = 16; i-- > 0;) v = (v << 8) | d[i];
  return v;
}

inline void field(zelto_base::blake3::Hasher& h, std::span<const std::uint8_t> bytes) {
  h.update(le64(bytes.size()));
  h.update(bytes);
}

inline void field(zelto_base::blake3::Hasher& h, std::string_view text) {
  field(h, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace zelto_dup::frame
