/*
 * Checks deflate and inflate as a pair and against known bytes: what one packs the other restores,
 * as a raw stream with no header or trailer. Refused input is checked for its exact DeflateError,
 * and the output cap for the size at which it takes effect.
 */
#include "zelto_scan/deflate.hpp"

#include <gtest/gtest.h>

#include <random>

namespace zelto_scan::store {
namespace {

std::string sample(std::size_t n) {
  // The seed is fixed, so each run builds the same bytes and a failure repeats.
  std::mt19937 rng(7);
  std::string s;
  s.reserve(n);
  const char* words[] = {"/home/user/", "Music", "photo.jpg", "\x01\x02", "node_modules/"};
  while (s.size() < n) s += words[rng() % 5];
  // The loop adds whole words and may overshoot; the cut leaves exactly n bytes.
  s.resize(n);
  return s;
}

TEST(Deflate, RoundTrips) {
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{3} << 20}) {
    const std::string in = sample(n);
    auto packed = deflate(in);
    ASSERT_TRUE(packed.has_value()) << n;
    // Short samples need not shrink by any ratio; the 3 MiB one, made of five repeated words, has
    // to fit in less than 1 MiB.
    if (n > 1000) {
      EXPECT_LT(packed->size(), n / 3) << n;
    }
    auto back = inflate(*packed);
    ASSERT_TRUE(back.has_value()) << n;
    EXPECT_EQ(*back, in);
  }
}

TEST(Deflate, StreamIsRawWithoutFraming) {
  // A stored (uncompressible-looking) block of zero bytes as a raw stream: final block,
  // type 0, length 0 and its complement. A zlib header would make this fail.
  const std::string raw("\x01\x00\x00\xff\xff", 5);
  auto out = inflate(raw);
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(out->empty());
  // The empty input deflates to one final fixed block, no two-byte zlib header.
  auto packed = deflate("");
  ASSERT_TRUE(packed.has_value());
  EXPECT_EQ(*packed, std::string("\x03\x00", 2));
}

TEST(Deflate, BadStreamsAreRefused) {
  const std::string good = *deflate(sample(100000));
  struct Case {
    const char* what;
    std::string bytes;
    DeflateError error;
  };
  // The byte 0x07 is read from its lowest bit: 1 for the final block, then 11 for type 3, which
  // deflate reserves.
  const std::vector<Case> cases = {
      {"empty", "", DeflateError::incomplete},
      {"cut short", good.substr(0, good.size() / 2), DeflateError::incomplete},
      {"reserved block type", std::string(1, '\x07') + good, DeflateError::corrupt},
      {"bytes after the end", good + "x", DeflateError::corrupt},
  };
  for (const auto& c : cases) {
    auto r = inflate(c.bytes);
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error(), make_error_code(c.error)) << c.what;
    // The code also equals the generic condition, so a caller can test for it without knowing
    // DeflateError.
    EXPECT_EQ(r.error(), std::errc::invalid_argument) << c.what;
  }
  EXPECT_EQ(make_error_code(DeflateError::corrupt).message(), "corrupt deflate stream");
  EXPECT_EQ(make_error_code(DeflateError::incomplete).message(), "incomplete deflate stream");
}

TEST(Deflate, OutputIsCapped) {
  const std::string zeros(8 << 20, '\0');
  const std::string bomb = *deflate(zeros);
  EXPECT_LT(bomb.size(), 64u << 10);
  auto capped = inflate(bomb, 1 << 20);
  ASSERT_FALSE(capped.has_value());
  EXPECT_EQ(capped.error(), make_error_code(DeflateError::too_large));
  // One byte below the full size fails and the full size passes: the cap is inclusive.
  EXPECT_FALSE(inflate(bomb, zeros.size() - 1).has_value());
  auto exact = inflate(bomb, zeros.size());
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->size(), zeros.size());
}

}  // namespace
}  // namespace zelto_scan::store
