// The Secret Service backend. libsecret's synchronous calls run their own main context, so
// they are safe on any worker thread and never touch the window's loop.
#include "zelto_platform/keychain.hpp"

#include <libsecret/secret.h>

namespace zelto_platform::keychain {

namespace {

// DONT_MATCH_NAME: entries are found by their two attributes alone, so an entry made by
// another client (secret-tool store service … account …) is the same entry.
const SecretSchema kSchema = {"app.zelto.Secret",
                              SECRET_SCHEMA_DONT_MATCH_NAME,
                              {
                                  {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                              },
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

struct GErrorHolder {
  GError* e = nullptr;
  GErrorHolder() = default;
  GErrorHolder(const GErrorHolder&) = delete;
  GErrorHolder& operator=(const GErrorHolder&) = delete;
  ~GErrorHolder() {
    if (e != nullptr) g_error_free(e);
  }
};

Error error_of(const GErrorHolder& err, std::string_view what) {
  std::string text = "keychain: ";
  text += what;
  if (err.e != nullptr && err.e->message != nullptr) {
    text += ": ";
    text += err.e->message;
  }
  return Error{std::move(text)};
}

class SecretServiceKeychain final : public Keychain {
 public:
  explicit SecretServiceKeychain(std::string service) : service_(std::move(service)) {}

  std::expected<std::optional<std::string>, Error> get(std::string_view account) override {
    const std::string name(account);
    GErrorHolder err;
    gchar* found = secret_password_lookup_sync(&kSchema, nullptr, &err.e, "service",
                                               service_.c_str(), "account", name.c_str(), nullptr);
    if (err.e != nullptr) return std::unexpected(error_of(err, "cannot read " + name));
    if (found == nullptr) return std::optional<std::string>{};
    std::optional<std::string> out(found);
    secret_password_free(found);  // wipes the copy libsecret made
    return out;
  }

  std::expected<void, Error> set(std::string_view account, std::string_view secret) override {
    const std::string name(account);
    const std::string value(secret);
    const std::string label = service_ + " " + name;
    GErrorHolder err;
    const gboolean ok = secret_password_store_sync(
        &kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &err.e,
        "service", service_.c_str(), "account", name.c_str(), nullptr);
    if (!ok || err.e != nullptr) return std::unexpected(error_of(err, "cannot store " + name));
    return {};
  }

  std::expected<void, Error> remove(std::string_view account) override {
    const std::string name(account);
    GErrorHolder err;
    // FALSE without an error means there was nothing to remove.
    secret_password_clear_sync(&kSchema, nullptr, &err.e, "service", service_.c_str(), "account",
                               name.c_str(), nullptr);
    if (err.e != nullptr) return std::unexpected(error_of(err, "cannot remove " + name));
    return {};
  }

 private:
  const std::string service_;
};

}  // namespace

std::shared_ptr<Keychain> secret_service(std::string service) {
  return std::make_shared<SecretServiceKeychain>(std::move(service));
}

}  // namespace zelto_platform::keychain
