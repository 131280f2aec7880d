// What every keychain backend must do, checked the same way for each.
#pragma once

#include <zelto_platform/keychain.hpp>

#include <gtest/gtest.h>

#include <string>

namespace zelto_platform::keychain::contract {

inline void round_trip(Keychain& k) {
  const std::string a = "ai-key:gemini";
  const std::string b = "ai-key:openai-compatible";
  ASSERT_TRUE(k.remove(a).has_value());  // a missing entry counts as removed
  auto none = k.get(a);
  ASSERT_TRUE(none.has_value()) << none.error().message;
  EXPECT_FALSE(none->has_value());

  ASSERT_TRUE(k.set(a, "first-secret").has_value());
  ASSERT_TRUE(k.set(b, "other \xed\x82\xa4 secret").has_value());
  EXPECT_EQ(k.get(a).value(), "first-secret");
  ASSERT_TRUE(k.set(a, "second-secret").has_value());  // replaces, never adds a second
  EXPECT_EQ(k.get(a).value(), "second-secret");
  EXPECT_EQ(k.get(b).value(), "other \xed\x82\xa4 secret");

  ASSERT_TRUE(k.remove(a).has_value());
  EXPECT_FALSE(k.get(a).value().has_value());
  EXPECT_EQ(k.get(b).value(), "other \xed\x82\xa4 secret");  // only that entry went
  ASSERT_TRUE(k.remove(a).has_value());
  ASSERT_TRUE(k.remove(b).has_value());
}

// Without a keychain every call fails, and no error text holds the secret.
inline void unavailable(Keychain& k) {
  auto set = k.set("ai-key:kimi", "never-stored-secret");
  ASSERT_FALSE(set.has_value());
  EXPECT_FALSE(set.error().message.empty());
  EXPECT_EQ(set.error().message.find("never-stored-secret"), std::string::npos);
  EXPECT_FALSE(k.get("ai-key:kimi").has_value());
  EXPECT_FALSE(k.remove("ai-key:kimi").has_value());
}

}  // namespace zelto_platform::keychain::contract
