// Secrets (provider keys, access tokens) in the user's keychain, never in a file. On Linux
// the keychain is the Secret Service (libsecret); tests use the in-memory one.
//
// Each entry is found by two attributes: `service`, the application's identifier, and
// `account`, the entry's name ("ai-key:gemini", "mcp-token" ...). Error texts name the
// account at most, never the secret.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_platform::keychain {

struct Error {
  std::string message;
};

class Keychain {
 public:
  Keychain() = default;
  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;
  virtual ~Keychain() = default;

  // The stored secret, or none when the entry does not exist.
  virtual std::expected<std::optional<std::string>, Error> get(std::string_view account) = 0;
  // Creates or replaces the entry.
  virtual std::expected<void, Error> set(std::string_view account, std::string_view secret) = 0;
  // Removes the entry; a missing entry counts as removed.
  virtual std::expected<void, Error> remove(std::string_view account) = 0;
};

// The Secret Service of the session bus, entries under `service`. Nothing is contacted
// until the first call; without a Secret Service every call fails with its error.
std::shared_ptr<Keychain> secret_service(std::string service);

// Entries kept in this process only. `set_available(false)` makes every call fail the way
// a missing Secret Service does.
class MemoryKeychain final : public Keychain {
 public:
  std::expected<std::optional<std::string>, Error> get(std::string_view account) override;
  std::expected<void, Error> set(std::string_view account, std::string_view secret) override;
  std::expected<void, Error> remove(std::string_view account) override;

  void set_available(bool available);

 private:
  std::mutex lock_;
  std::map<std::string, std::string, std::less<>> entries_;
  bool available_ = true;
};

}  // namespace zelto_platform::keychain
