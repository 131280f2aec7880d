/*
 * Pins the JSON text form of Vars by feeding literal records through decode, write_json and
 * compact, then comparing whole strings, so key order, defaults and error wording are all part of
 * the contract.
 */
#include "zelto_ai/vars.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelto_ai::Vars;

// Failures from either step come back as plain text in place of the JSON, which lets one in/out
// table describe both successes and refusals.
std::string reencode(const std::string& text) {
  auto r = zelto_base::record::decode<Vars>(text);
  if (!r) return r.error();
  auto j = write_json(*r);
  if (!j) return j.error();
  return zelto_base::record::compact(*j);
}

struct Case {
  std::string in;
  std::string out;
};

TEST(Vars, RoundTripAndDefaults) {
  const std::vector<Case> cases = {
      // Name maps come out in ascending byte order whatever order they were given in.
      {R"({"idle_days":30,"min_bytes":5,"target":"/t","library":"/l","purpose_names":{"music":"M","game":"G"},)"
       R"("loose_images_only":true,"shelf_names":{"other":"O","data":"D","Zip":"z"}})",
       R"({"idle_days":30,"min_bytes":5,"target":"/t","library":"/l","purpose_names":{"game":"G","music":"M"},)"
       R"("loose_images_only":true,"shelf_names":{"Zip":"z","data":"D","other":"O"}})"},
      {R"({"min_bytes":1073741824,"idle_days":90})",
       R"({"idle_days":90,"min_bytes":1073741824,"target":null,"library":null,"purpose_names":{},)"
       R"("loose_images_only":false,"shelf_names":{}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode(c.in), c.out) << c.in;
}

TEST(Vars, Refusals) {
  // Columns count from 1: in the first case the closing brace is character 15, where the absent
  // key becomes certain; in the `target` case column 39 is the digit 3 itself.
  const std::vector<Case> cases = {
      {R"({"min_bytes":1})", "missing field `idle_days` at line 1 column 15"},
      {R"({"idle_days":1})", "missing field `min_bytes` at line 1 column 15"},
      {R"({"idle_days":1,"min_bytes":1,"target":3})",
       "invalid type: integer `3`, expected path string at line 1 column 39"},
      {R"({"idle_days":1,"min_bytes":1,"shelf_names":{"a":1}})",
       "invalid type: integer `1`, expected a string at line 1 column 49"},
      {R"({"idle_days":1,"min_bytes":1,"purpose_names":[]})",
       "invalid type: sequence, expected a map at line 1 column 45"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode(c.in), c.out) << c.in;
}

TEST(Vars, PathThatIsNotUtf8CannotBeWritten) {
  Vars v;
  // The byte 0xff can't occur in UTF-8, so the path can be held in memory but has no JSON string
  // form.
  v.library = zelto_fsops::Path("/lib\xff");
  EXPECT_EQ(write_json(v).error(), "path contains invalid UTF-8 characters");
  // A default-built Vars carries 90 and 1073741824 (1 GiB), yet decoding still demands both keys,
  // as Refusals shows.
  EXPECT_EQ(
      zelto_base::record::compact(*write_json(Vars{})),
      R"({"idle_days":90,"min_bytes":1073741824,"target":null,"library":null,"purpose_names":{},)"
      R"("loose_images_only":false,"shelf_names":{}})");
}

}  // namespace
