// Fixed-width numbers inside byte buffers; the caller has checked the bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelto_rename::meta::bytes {

// The cast keeps bytes from 0x80 up from turning negative where char is signed, which would spoil
// the combined values below.
inline std::uint8_t u8(std::string_view b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]);
}
// Low byte first: 0x34 0x12 gives 0x1234.
inline std::uint16_t le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(u8(b, at) | (u8(b, at + 1) << 8));
}
inline std::uint32_t le32(std::string_view b, std::size_t at) {
  return le16(b, at) | (static_cast<std::uint32_t>(le16(b, at + 2)) << 16);
}
inline std::uint16_t be16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>((u8(b, at) << 8) | u8(b, at + 1));
}
// High half first: 00 00 00 06 gives 6. Reads four bytes from `at`.
inline std::uint32_t be32(std::string_view b, std::size_t at) {
  return (static_cast<std::uint32_t>(be16(b, at)) << 16) | be16(b, at + 2);
}

}  // namespace zelto_rename::meta::bytes
