/*
 * Creates, stores and loads the token that clients must present, and supplies the random hex text
 * also used for session ids. A token is the fixed prefix followed by 64 hex digits from 32 random
 * bytes.
 */
#include "zelto_desktop_lib/mcp/token.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zelto_desktop_lib::mcp {

std::expected<std::string, std::string> random_hex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  // getentropy gives at most 256 bytes per call.
  for (std::size_t at = 0; at < bytes; at += 256) {
    const std::size_t n = std::min<std::size_t>(256, bytes - at);
    if (::getentropy(raw.data() + at, n) != 0) return std::unexpected(std::strerror(errno));
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : raw) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xf]);
  }
  std::fill(raw.begin(), raw.end(), 0);
  return out;
}

// A keychain error, a missing entry and an empty one all count as no token.
std::optional<std::string> load_token(zelto_platform::keychain::Keychain& keychain) {
  auto got = keychain.get(kTokenAccount);
  if (!got || !*got || (*got)->empty()) return std::nullopt;
  return **got;
}

std::expected<std::string, std::string> new_token(zelto_platform::keychain::Keychain& keychain) {
  auto hex = random_hex(32);
  if (!hex) return std::unexpected(hex.error());
  std::string token = std::string(kTokenPrefix) + *hex;
  // The token is returned only once it is stored, so callers never hold one that a later load
  // would miss.
  if (auto stored = keychain.set(kTokenAccount, token); !stored) {
    return std::unexpected(stored.error().message);
  }
  return token;
}

// Goes through all bytes even after a difference, so that the time taken does not tell where the
// first one is. Only unequal lengths end it early.
bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

}  // namespace zelto_desktop_lib::mcp
