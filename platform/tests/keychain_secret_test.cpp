// Runs inside testsupport/keyring-session (a real GNOME keyring on its own bus), and once
// with no Secret Service reachable at all.
#include "keychain_contract.hpp"

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace zelto_platform::keychain {
namespace {

constexpr const char* kService = "app.zelto.test";

// What another client of the Secret Service sees under the two attributes.
std::string lookup_with_secret_tool(const std::string& account) {
  const std::string cmd =
      std::string("secret-tool lookup service ") + kService + " account " + account;
  std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(cmd.c_str(), "r"), ::pclose);
  std::string out;
  char buf[256];
  while (p && std::fgets(buf, sizeof buf, p.get()) != nullptr) out += buf;
  return out;
}

TEST(SecretService, KeepsEntriesByAccount) {
  auto k = secret_service(kService);
  contract::round_trip(*k);
}

TEST(SecretService, EntriesAreFoundByServiceAndAccount) {
  auto k = secret_service(kService);
  ASSERT_TRUE(k->set("mcp-token", "tok-123456").has_value());
  EXPECT_EQ(lookup_with_secret_tool("mcp-token"), "tok-123456");
  // Another service's entry of the same account is another entry.
  auto other = secret_service("app.other.test");
  EXPECT_FALSE(other->get("mcp-token").value().has_value());
  ASSERT_TRUE(k->remove("mcp-token").has_value());
  EXPECT_EQ(lookup_with_secret_tool("mcp-token"), "");
}

TEST(SecretService, ManyThreadsAtOnce) {
  auto k = secret_service(kService);
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&, i] {
      const std::string account = "thread-" + std::to_string(i);
      const std::string secret = "secret-" + std::to_string(i);
      if (k->set(account, secret) && k->get(account).value_or(std::nullopt) == secret &&
          k->remove(account)) {
        ++good;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 6);
}

TEST(NoSecretService, EveryCallFailsWithItsReason) {
  auto k = secret_service(kService);
  contract::unavailable(*k);
}

}  // namespace
}  // namespace zelto_platform::keychain
