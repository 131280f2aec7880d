// Minisign signatures of update packages: the public key and signature texts, read by
// hand, and the check itself on libsodium's Ed25519 and BLAKE2b.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::update::minisign {

// The maker's key: standard Base64 of the two-line public-key text.
inline constexpr std::string_view kBuiltInKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMTYyNzNBRTNDRDE0QUNCRApSV1M5ckJUTjR6"
    "b25GbWN3eVJ1TzAvWFl5OVdaY3BQVFFQcFIzS0tOOFIzMFdMcE4wREdtdjk1Zwo=";
// A value of this form in the environment replaces the built-in key.
inline constexpr std::string_view kKeyVariable = "ZELTO_UPDATE_PUBKEY";

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": the signature covers the BLAKE2b-512 hash of the file
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};  // over signature and trusted comment
};

enum class Fault : std::uint8_t {
  undecodable,    // not Base64, not the minisign text, or an unknown algorithm
  wrong_key,      // made with another key, or does not verify
  wrong_version,  // the trusted comment names another version
  no_version,     // the trusted comment names none
};

struct Error {
  Fault fault = Fault::undecodable;
  std::string message;
};

// The key from Base64 of the public-key text.
std::expected<PublicKey, std::string> parse_public_key(std::string_view base64_text);
// ZELTO_UPDATE_PUBKEY when set, else the built-in key.
std::expected<PublicKey, std::string> trusted_key();

// The signature from Base64 of the signature file's text.
std::expected<Signature, Error> parse_signature(std::string_view base64_text);

// The version the trusted comment names ("version:<v>" among its blank-separated words).
std::string signed_version(std::string_view trusted_comment);

// Checks the package against the signature and the key, and that the signature names
// `version`.
std::expected<void, Error> verify(const PublicKey& key, std::string_view signature_base64,
                                  std::string_view package, std::string_view version);

}  // namespace zelto_desktop_lib::update::minisign
