/*
 * Keeps secrets by account in a map in memory, with one lock held for the whole of each call.
 * While the availability flag is off, get, set and remove fail with the same error, but the
 * entries stay and can be read again once it is on.
 */
#include "zelto_platform/keychain.hpp"

namespace zelto_platform::keychain {

namespace {
Error unavailable() {
  return Error{"the keychain is not available"};
}
}  // namespace

std::expected<std::optional<std::string>, Error> MemoryKeychain::get(std::string_view account) {
  std::lock_guard hold(lock_);
  if (!available_) return std::unexpected(unavailable());
  auto it = entries_.find(account);
  // An account without an entry is a success holding an empty optional, which keeps it apart from
  // the error above.
  if (it == entries_.end()) return std::optional<std::string>{};
  return std::optional<std::string>(it->second);
}

std::expected<void, Error> MemoryKeychain::set(std::string_view account, std::string_view secret) {
  std::lock_guard hold(lock_);
  if (!available_) return std::unexpected(unavailable());
  entries_.insert_or_assign(std::string(account), std::string(secret));
  return {};
}

std::expected<void, Error> MemoryKeychain::remove(std::string_view account) {
  std::lock_guard hold(lock_);
  if (!available_) return std::unexpected(unavailable());
  // Removing an account that has no entry also succeeds.
  if (auto it = entries_.find(account); it != entries_.end()) entries_.erase(it);
  return {};
}

void MemoryKeychain::set_available(bool available) {
  std::lock_guard hold(lock_);
  available_ = available;
}

}  // namespace zelto_platform::keychain
