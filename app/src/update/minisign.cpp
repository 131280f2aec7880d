/*
 * Checks that a package was signed with the update key and for the expected version. Keys and
 * signatures arrive as Base64 around a whole minisign text, whose lines hold Base64 again, so the
 * parsers decode twice. verify ties the steps together: it parses the signature, compares key ids,
 * checks the package signature, then the one over the trusted comment, and finally the version
 * named in that comment. The Fault in each Error tells which kind of step failed.
 */
#include "zelto_desktop_lib/update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace zelto_desktop_lib::update::minisign {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// Longer texts are not minisign files.
constexpr std::size_t kMaxText = 8192;

// The static runs sodium_init once, even with several threads. It returns 1 when the library was
// already started, hence the test for zero or more.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::string> from_base64(std::string_view text) {
  if (text.size() > kMaxText * 2) return std::nullopt;
  // Decoded data is shorter than its Base64 text, so this size is enough until length is known.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Line ends within the text are ignored. When given an end pointer, libsodium reports trailing
  // characters through it and not through the result, so both are tested.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), "\r\n", &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The lines of a text, without their line ends; a final line end adds no line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Accepts CRLF files as well: "a\r\nb\n" gives "a" and "b".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

// Reads exactly N bytes, so the caller must have checked the length beforehand.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  std::memcpy(out.data(), bytes.data(), N);
}

Error undecodable(std::string message) {
  return {Fault::undecodable, std::move(message)};
}

}  // namespace

std::expected<PublicKey, std::string> parse_public_key(std::string_view base64_text) {
  const auto text = from_base64(base64_text);
  if (!text) return std::unexpected("the update key is not Base64");
  const auto lines = lines_of(*text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) {
    return std::unexpected("the update key is not a minisign public key");
  }
  const auto raw = from_base64(lines[1]);
  // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key itself.
  if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") {
    return std::unexpected("the update key is not a minisign Ed25519 public key");
  }
  PublicKey key;
  copy_into(key.key_id, std::string_view(*raw).substr(2, 8));
  copy_into(key.key, std::string_view(*raw).substr(10, 32));
  return key;
}

std::expected<PublicKey, std::string> trusted_key() {
  const char* value = std::getenv(kKeyVariable.data());
  return parse_public_key(value != nullptr && *value != '\0' ? std::string_view(value)
                                                             : kBuiltInKey);
}

std::expected<Signature, Error> parse_signature(std::string_view base64_text) {
  const auto text = from_base64(base64_text);
  if (!text) return std::unexpected(undecodable("the signature is not valid Base64"));
  // from_base64 admits 16384 characters, which can decode to 12288 bytes, so this limit still has
  // an effect.
  if (text->size() > kMaxText) return std::unexpected(undecodable("the signature is too long"));
  const auto lines = lines_of(*text);
  // The four lines are a comment, the package signature, the trusted comment and the global
  // signature.
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return std::unexpected(undecodable("the signature is not a minisign signature"));
  }
  const auto raw = from_base64(lines[1]);
  const auto global = from_base64(lines[3]);
  // The 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature. The global
  // signature is bare.
  if (!raw || raw->size() != 74 || !global || global->size() != 64) {
    return std::unexpected(undecodable("the signature is not a minisign signature"));
  }
  const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") {
    return std::unexpected(undecodable("the signature uses an unknown algorithm"));
  }
  Signature sig;
  // "ED" signs a hash of the package and "Ed" the package itself; verify chooses its message by
  // this flag.
  sig.prehashed = algorithm == "ED";
  copy_into(sig.key_id, std::string_view(*raw).substr(2, 8));
  copy_into(sig.signature, std::string_view(*raw).substr(10, 64));
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  copy_into(sig.global_signature, *global);
  return sig;
}

// Returns the value of the first word that starts with the tag: "timestamp:5 version:1.4.0" gives
// "1.4.0". No such word, or nothing after the colon, gives an empty string, which verify reports
// as no_version.
std::string signed_version(std::string_view comment) {
  constexpr std::string_view kTag = "version:";
  while (!comment.empty()) {
    const std::size_t start = comment.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    comment.remove_prefix(start);
    // find_first_of gives npos for the last word, and min turns that into the remaining length.
    const std::size_t end = std::min(comment.find_first_of(" \t"), comment.size());
    const std::string_view word = comment.substr(0, end);
    if (word.starts_with(kTag)) return std::string(word.substr(kTag.size()));
    comment.remove_prefix(end);
  }
  return {};
}

std::expected<void, Error> verify(const PublicKey& key, std::string_view signature_base64,
                                  std::string_view package, std::string_view version) {
  if (!sodium_ready()) return std::unexpected(undecodable("the signature library did not start"));
  auto sig = parse_signature(signature_base64);
  if (!sig) return std::unexpected(sig.error());
  const Error wrong_key{Fault::wrong_key, "the signature does not verify against the update key"};
  // The ids only name a key and prove nothing, but a mismatch is found without hashing the
  // package.
  if (sig->key_id != key.key_id) return std::unexpected(wrong_key);

  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  const auto* message = reinterpret_cast<const unsigned char*>(package.data());
  std::size_t message_length = package.size();
  if (sig->prehashed) {
    // An unkeyed BLAKE2b hash at its full length of 64 bytes, as minisign's prehashed form uses.
    // The length is part of the hash, so a shorter one would not match.
    crypto_generichash(hash.data(), hash.size(), message, message_length, nullptr, 0);
    message = hash.data();
    message_length = hash.size();
  }
  if (crypto_sign_verify_detached(sig->signature.data(), message, message_length, key.key.data()) !=
      0) {
    return std::unexpected(wrong_key);
  }
  // The global signature binds the trusted comment, and so the version, to the package.
  std::string signed_text(reinterpret_cast<const char*>(sig->signature.data()),
                          sig->signature.size());
  // The signed text is the 64 raw signature bytes followed directly by the comment without its
  // prefix.
  signed_text += sig->trusted_comment;
  if (crypto_sign_verify_detached(sig->global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(signed_text.data()),
                                  signed_text.size(), key.key.data()) != 0) {
    return std::unexpected(Error{Fault::wrong_key, "the signature's trusted comment was altered"});
  }
  // Read only after the global signature has held, since before that the comment could say
  // anything.
  const std::string named = signed_version(sig->trusted_comment);
  if (named.empty())
    return std::unexpected(Error{Fault::no_version, "the signature names no version"});
  // Compared as text, so "1.2" and "1.2.0" count as different versions.
  if (named != version) {
    return std::unexpected(
        Error{Fault::wrong_version,
              "the signature was made for version " + named + ", not " + std::string(version)});
  }
  return {};
}

}  // namespace zelto_desktop_lib::update::minisign
