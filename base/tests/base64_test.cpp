/*
 * Checks the base64 encoder against known pairs, covering each padding length and bytes above
 * 0x7F.
 */
#include "zelto_base/base64.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

std::string encode(std::string_view text) {
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  return zelto_base::base64(bytes);
}

}  // namespace

TEST(Base64, Rfc4648Vectors) {
  EXPECT_EQ(encode(""), "");
  EXPECT_EQ(encode("f"), "Zg==");
  EXPECT_EQ(encode("fo"), "Zm8=");
  EXPECT_EQ(encode("foo"), "Zm9v");
  EXPECT_EQ(encode("foob"), "Zm9vYg==");
  EXPECT_EQ(encode("fooba"), "Zm9vYmE=");
  EXPECT_EQ(encode("foobar"), "Zm9vYmFy");
}

// These bytes yield both '/' and '+', the last two symbols of the standard alphabet; the lone
// fourth byte gives "+w==".
TEST(Base64, HighBytes) {
  const std::vector<std::uint8_t> bytes{0xff, 0xfe, 0x00, 0xfb};
  EXPECT_EQ(zelto_base::base64(bytes), "//4A+w==");
}
