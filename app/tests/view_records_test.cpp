/*
 * Checks how ScanView is read from JSON and written back, by pairing an input text with the exact
 * text or error message it must produce. Small builders put one fragment into an otherwise minimal
 * document, so that a case varies a single thing. The expected error columns count characters of
 * the built text, so a change to a builder's fixed part shifts them. The last test turns to the
 * shared words that the records' interned members are read into.
 */
#include "zelto_desktop_lib/view/intern.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include "record_cases.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using record_cases::Case;
using zelto_desktop_lib::view::ScanView;

const std::string kFolder =
    R"({"path":"/d/Games","name":"Games","bytes":10,"total_bytes":12,"files":3,"newest":1700000000,)"
    R"("state":"candidate","share":0.75})";
// Every optional member is given and the members stand in the order they are written, because this
// text must come back character for character.
const std::string kFull =
    R"({"root":"/d","total_bytes":100,"other_bytes":5,"dirs":4,"files":9,"errors":1,"scanned_at":1700000001,)"
    R"("categories":[{"id":"game","bytes":10,"folders":1,"confidence":0.9,"hint":"move_and_link",)"
    R"("chips":["steam","@exe","*:/Games"],"top":[)" +
    kFolder + R"(],"loose":{"files":2,"bytes":3}}],)" + R"("mixed":[)" + kFolder +
    R"(],"children":[{"path":"/d/Games","name":"Games","bytes":10,"purpose":"game"},)"
    R"({"path":"/d/x","name":"x","bytes":1,"purpose":null}],"fast":true,"cached":true,"stale":true,)"
    R"("network":true,"updated_at":1700000002,"unknown":true})";

// The fixed part is 89 characters long, and the columns in the refusal cases rest on that. The
// caller supplies the three lists and "fast", which have no default.
std::string scan(const std::string& members) {
  return R"({"root":"/","total_bytes":0,"other_bytes":0,"dirs":0,"files":0,"errors":0,"scanned_at":0,)" +
         members + "}";
}
const std::string kEmptyLists = R"("categories":[],"mixed":[],"children":[])";
// "fast" is the one flag that must be present. The longer text below shows what the reader fills
// in for the rest: false for the booleans and null for updated_at.
const std::string kMinimal = scan(kEmptyLists + R"(,"fast":false)");
const std::string kMinimalOut = scan(
    kEmptyLists +
    R"(,"fast":false,"cached":false,"stale":false,"network":false,"updated_at":null,"unknown":false)");

// This and the next two builders fill one list and leave the other two empty, so an error can come
// from the given fragment alone.
std::string with_category(const std::string& category) {
  return scan(R"("categories":[)" + category + R"(],"mixed":[],"children":[],"fast":false)");
}
std::string with_child(const std::string& child) {
  return scan(R"("categories":[],"mixed":[],"children":[)" + child + R"(],"fast":false)");
}
std::string with_mixed(const std::string& folder) {
  return scan(R"("categories":[],"mixed":[)" + folder + R"(],"children":[],"fast":false)");
}
// The object is left open for the caller to finish. Its confidence is the integer 1, which is
// accepted for a float and written back as 1.0.
const std::string kCategoryHead = R"({"id":"work","bytes":1,"folders":1,"confidence":1,)";

TEST(ViewRecords, RoundTripAndDefaults) {
  // The first text is the input and the second what writing the parsed view must give, so a case
  // covers both directions.
  const std::vector<Case> cases = {
      {kFull, kFull},
      {kMinimal, kMinimalOut},
      // Members in another order, and extras, read the same.
      {R"({"fast":false,"x":{"y":[1]},"children":[],"mixed":[],"categories":[],"scanned_at":0,"errors":0,)"
       R"("files":0,"dirs":0,"other_bytes":0,"total_bytes":0,"root":"/"})",
       kMinimalOut},
      // Whole floats keep a fractional digit; missing optionals are written as null.
      {with_category(kCategoryHead + R"("hint":"link_only","chips":[],"top":[]})"),
       scan(
           R"("categories":[{"id":"work","bytes":1,"folders":1,"confidence":1.0,"hint":"link_only",)"
           R"("chips":[],"top":[],"loose":null}],"mixed":[],"children":[],"fast":false,"cached":false,)"
           R"("stale":false,"network":false,"updated_at":null,"unknown":false)")},
      {with_child(R"({"path":"/a","name":"a","bytes":1})"),
       scan(
           R"("categories":[],"mixed":[],"children":[{"path":"/a","name":"a","bytes":1,"purpose":null}],)"
           R"("fast":false,"cached":false,"stale":false,"network":false,"updated_at":null,"unknown":false)")},
      // Any known word is taken in any interned member.
      {with_child(R"({"path":"/a","name":"a","bytes":1,"purpose":"confirmed"})"),
       scan(
           R"("categories":[],"mixed":[],"children":[{"path":"/a","name":"a","bytes":1,"purpose":"confirmed"}],)"
           R"("fast":false,"cached":false,"stale":false,"network":false,"updated_at":null,"unknown":false)")},
      {with_mixed(
           R"({"path":"/","name":"/","bytes":0,"total_bytes":0,"files":0,"state":"mixed","share":0})"),
       scan(
           R"("categories":[],"mixed":[{"path":"/","name":"/","bytes":0,"total_bytes":0,"files":0,)"
           R"("newest":null,"state":"mixed","share":0.0}],"children":[],"fast":false,"cached":false,)"
           R"("stale":false,"network":false,"updated_at":null,"unknown":false)")},
  };
  EXPECT_CASES(ScanView, cases);
}

TEST(ViewRecords, Refusals) {
  const std::string no_fast = scan(kEmptyLists);
  // A missing member is reported at the closing brace of the object that lacks it. Without
  // "categories" that is 89 + 37 + 1 = 127; a folder without "share" gives 189, its own brace
  // rather than the document's. An unknown word is reported at its closing quote: "u13" ends at
  // column 114 and the longer "Work" at 115. Leaving out "cached" is allowed, but an explicit null
  // is refused.
  const std::vector<Case> cases = {
      {no_fast, "missing field `fast` at line 1 column " + std::to_string(no_fast.size())},
      {scan(R"("mixed":[],"children":[],"fast":false)"),
       "missing field `categories` at line 1 column 127"},
      {with_mixed(R"({"path":"/","name":"/","bytes":0,"total_bytes":0,"files":0,"state":"mixed"})"),
       "missing field `share` at line 1 column 189"},
      {with_category(kCategoryHead + R"("hint":"move","chips":[],"top":[],"loose":{"files":1}})"),
       "missing field `bytes` at line 1 column 206"},
      {with_category(
           R"({"id":"u13","bytes":1,"folders":1,"confidence":1,"hint":"move","chips":[],"top":[]})"),
       "unknown value: u13 at line 1 column 114"},
      {with_category(
           R"({"id":"Work","bytes":1,"folders":1,"confidence":1,"hint":"move","chips":[],"top":[]})"),
       "unknown value: Work at line 1 column 115"},
      {with_category(kCategoryHead + R"("hint":"copy_verify_and_link","chips":[],"top":[]})"),
       "unknown value: copy_verify_and_link at line 1 column 182"},
      {with_category(kCategoryHead + R"("hint":"move","chips":[1],"top":[]})"),
       "invalid type: integer `1`, expected a string at line 1 column 177"},
      {with_category(
           R"({"id":"work","bytes":1,"folders":1,"confidence":"1","hint":"move","chips":[],"top":[]})"),
       "invalid type: string \"1\", expected f32 at line 1 column 154"},
      {R"({"root":"/","total_bytes":-1})",
       "invalid value: integer `-1`, expected u64 at line 1 column 28"},
      {"[]", "invalid type: sequence, expected struct ScanView at line 1 column 0"},
      {scan(kEmptyLists + R"(,"fast":false,"cached":null)"),
       "invalid type: null, expected a boolean at line 1 column 156"},
  };
  EXPECT_CASES(ScanView, cases);
}

// Equal text is not enough here: two separate strings with the same word must yield views of the
// same storage, which the comparison of data pointers shows.
TEST(ViewRecords, InternKeepsOneCopyOfKnownWords) {
  const std::vector<std::string> words = {
      "u1",        "u2",        "u3",        "u4",          "u5",           "u6",
      "u7",        "u8",        "u9",        "u10",         "u11",          "u12",
      "dev",       "cad",       "work",      "game",        "move",         "music",
      "movie",     "video",     "photo",     "mixed",       "system",       "utility",
      "confirmed", "candidate", "link_only", "copy_verify", "unclassified", "move_and_link"};
  for (const auto& w : words) {
    // The argument is a temporary that is gone by the next statement, so the returned view must
    // point to the shared copy and not into the argument.
    auto a = zelto_desktop_lib::view::intern(std::string(w));
    auto b = zelto_desktop_lib::view::intern(w);
    ASSERT_TRUE(a) << w;
    EXPECT_EQ(*a, w);
    EXPECT_EQ(a->data(), b->data()) << w;
  }
  // These are near misses: the empty string, numbers just outside u1 to u12, a wrong capital, a
  // known word with one letter more and two known words run together. Matching by prefix or
  // without regard to case would let some of them through.
  for (const char* w : {"", "u0", "u13", "Dev", "other", "movee", "copy_verify_and_link"}) {
    EXPECT_FALSE(zelto_desktop_lib::view::intern(w)) << w;
  }
}

}  // namespace
