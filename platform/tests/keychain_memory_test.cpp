/*
 * Runs the shared keychain contract against the in-memory backend, and checks that making it
 * unavailable fails calls without losing stored entries.
 */
#include "keychain_contract.hpp"

namespace zelto_platform::keychain {
namespace {

TEST(MemoryKeychain, KeepsEntriesByAccount) {
  MemoryKeychain k;
  contract::round_trip(k);
}

TEST(MemoryKeychain, UnavailableFailsEveryCall) {
  MemoryKeychain k;
  ASSERT_TRUE(k.set("ai-key:kimi", "kept").has_value());
  k.set_available(false);
  contract::unavailable(k);
  k.set_available(true);
  EXPECT_EQ(k.get("ai-key:kimi").value(), "kept");
}

}  // namespace
}  // namespace zelto_platform::keychain
