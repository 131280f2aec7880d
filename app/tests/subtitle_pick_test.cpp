/*
 * Pins down the JSON form of the remembered picks and the key a video path turns into. Each case
 * feeds one text through `PickMap` and expects either the text written back or the exact error
 * with its position.
 */
#include "zelto_desktop_lib/subtitle/pick.hpp"

#include "record_cases.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using record_cases::Case;
using zelto_desktop_lib::subtitle::PickMap;

TEST(SubtitlePick, StoreRoundTripsInKeyOrder) {
  // In the first case "/v/B.mkv" is written first because 'B' (0x42) sorts before 'b' (0x62); the
  // unknown `x` is dropped and `subtitle` precedes `at`. Columns count from 1: in the first
  // missing-field case, column 23 is the brace that closes the inner object, where the absence
  // becomes certain. A pick may also be an array, read by position and needing exactly two
  // elements.
  const std::vector<Case> cases = {
      {R"({"/v/b.mkv":{"at":2,"subtitle":"/v/b.srt","x":1},"/v/B.mkv":{"subtitle":"/v/B.ko.srt","at":0}})",
       R"({"/v/B.mkv":{"subtitle":"/v/B.ko.srt","at":0},"/v/b.mkv":{"subtitle":"/v/b.srt","at":2}})"},
      {"{}", "{}"},
      {R"({"/v":{"subtitle":"/s"}})", "missing field `at` at line 1 column 23"},
      {R"({"/v":{"at":1}})", "missing field `subtitle` at line 1 column 14"},
      {R"({"/v":{"subtitle":"/s","at":-1}})",
       "invalid value: integer `-1`, expected u64 at line 1 column 30"},
      {R"({"/v":{"subtitle":"/s","at":1.5}})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 31"},
      {R"({"/v":{"subtitle":"/s","at":1,"at":1}})", "duplicate field `at` at line 1 column 34"},
      {R"({"/v":"/s"})", "invalid type: string \"/s\", expected struct Pick at line 1 column 10"},
      {R"({"/v":["/s",3]})", R"({"/v":{"subtitle":"/s","at":3}})"},
      {R"({"/v":["/s"]})",
       "invalid length 1, expected struct Pick with 2 elements at line 1 column 12"},
      {R"({"/v":["/s",3,4]})",
       "invalid length 3, expected fewer elements in array at line 1 column 16"},
  };
  EXPECT_CASES(PickMap, cases);
}

TEST(SubtitlePick, KeysKeepCaseAndReplaceInvalidBytes) {
  using zelto_desktop_lib::subtitle::video_key;
  EXPECT_NE(video_key("/v/Movie.mkv"), video_key("/v/movie.mkv"));
  // The byte 0xff cannot occur in UTF-8 and becomes U+FFFD, encoded as the three bytes EF BF BD.
  EXPECT_EQ(video_key("/v/\xff.mkv"), "/v/\xEF\xBF\xBD.mkv");
}

}  // namespace
