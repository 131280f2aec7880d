/*
 * Checks the JSON form of saved jobs and of the two input records, in both directions and down to
 * the error text. The case tables pair an input with either the text it is written back as or the
 * message it is refused with. Jobs go through as a list, the way the store keeps them, while the
 * inputs are single objects. Messages are compared whole, so a change of wording, key order or
 * column counting shows up here.
 */
#include "zelto_desktop_lib/schedule/records.hpp"
#include "zelto_desktop_lib/schedule/tidy_inputs.hpp"

#include "record_cases.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using record_cases::Case;
using zelto_desktop_lib::PresetInput;
using zelto_desktop_lib::ScheduleInput;
using zelto_desktop_lib::schedule::Job;

using Jobs = std::vector<Job>;

// Ends after a comma with the object still open, so each case adds its own remaining keys and
// closing brace. The refusal cases also build their expected columns from its length.
const std::string kJobHead =
    R"({"id":"idle-games-0123456789abcdef","preset":"idle-games","root":"/g","every":"weekly","idle_days":30,)"
    R"("min_bytes":1073741824,)";
const std::string kFullJob =
    kJobHead +
    R"("target":"/t","library":"/l","images_only":true,"lang":"en","next_at":100,)"
    R"("last":{"at":90,"done":3,"plan_id":"pln_1","error":null},"night_only":false,"postponed":"battery"})";

TEST(ScheduleRecords, JobsRoundTripAndDefaults) {
  // The full job lists its keys in the order they are written, so it comes back unchanged. Absent
  // optional keys come back as null or false, and a nested "last" given as done, at is reordered
  // to at, done.
  const std::vector<Case> cases = {
      {"[" + kFullJob + "]", "[" + kFullJob + "]"},
      {"[]", "[]"},
      // night_only is never read: it is set again from the volumes after loading.
      {"[" + kJobHead + R"("lang":"ko","next_at":1,"night_only":true,"night_only":true}])",
       "[" + kJobHead +
           R"("target":null,"library":null,"images_only":false,"lang":"ko","next_at":1,"last":null,)"
           R"("night_only":false,"postponed":null}])"},
      {"[" + kJobHead +
           R"("lang":"ko","next_at":1,"last":{"done":0,"at":5,"error":"scan-failed"}}])",
       "[" + kJobHead +
           R"("target":null,"library":null,"images_only":false,"lang":"ko","next_at":1,)"
           R"("last":{"at":5,"done":0,"plan_id":null,"error":"scan-failed"},"night_only":false,"postponed":null}])"},
  };
  EXPECT_CASES(Jobs, cases);
}

TEST(ScheduleRecords, JobRefusals) {
  // A missing field is reported at the closing brace of its object: "[" is 1, the head follows,
  // and the 12 characters of "next_at":1} end at size + 13. A bad variant is reported at the end
  // of its value, before the missing fields after it matter.
  const std::vector<Case> cases = {
      {"[" + kJobHead + R"("next_at":1}])",
       "missing field `lang` at line 1 column " + std::to_string(kJobHead.size() + 13)},
      {"[" + kJobHead + R"("lang":"ko"}])",
       "missing field `next_at` at line 1 column " + std::to_string(kJobHead.size() + 13)},
      {R"([{"id":"a","preset":"p","root":"/","every":"Daily"}])",
       "unknown variant `Daily`, expected one of `daily`, `weekly`, `monthly` at line 1 column 50"},
      {"[" + kJobHead + R"("lang":"ko","next_at":1,"last":{"at":1}}])",
       "missing field `done` at line 1 column " + std::to_string(kJobHead.size() + 40)},
  };
  EXPECT_CASES(Jobs, cases);
}

TEST(ScheduleRecords, JobWithPathThatIsNotUtf8CannotBeWritten) {
  Job job;
  job.root = "/r";
  // The byte 0xff never occurs in valid UTF-8, so writing must fail instead of altering the path.
  job.target = zelto_fsops::Path("/t\xff");
  EXPECT_EQ(write_json(Jobs{job}).error(), "path contains invalid UTF-8 characters");
}

TEST(ScheduleRecords, StoreIsPretty) {
  EXPECT_EQ(
      record_cases::repretty<Jobs>("[" + kJobHead + R"("lang":"ko","next_at":1}])").substr(0, 40),
      "[\n  {\n    \"id\": \"idle-games-0123456789ab");
}

TEST(ScheduleRecords, Inputs) {
  // A period may come as a string or as {"daily":null} but is written as a string. Spaces in the
  // target survive, the whole number 2 becomes 2.0, and 4294967296 is one past the u32 maximum.
  const std::vector<Case> schedule = {
      {R"({"preset":"idle-dev","every":{"daily":null},"idle_days":7,"min_gb":1.5,"target":" /t ","library":null})",
       R"({"preset":"idle-dev","every":"daily","idle_days":7,"min_gb":1.5,"library":null,"images_only":false,"target":" /t "})"},
      {R"({"preset":"p","every":"monthly","idle_days":1,"min_gb":2})",
       R"({"preset":"p","every":"monthly","idle_days":1,"min_gb":2.0,"library":null,"images_only":false,"target":null})"},
      {R"({"preset":"p","every":"daily","idle_days":1.5,"min_gb":2})",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 45"},
      {R"({"preset":"p","every":"daily","idle_days":-1,"min_gb":2})",
       "invalid value: integer `-1`, expected u32 at line 1 column 44"},
      {R"({"preset":"p","every":"daily","idle_days":4294967296,"min_gb":2})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 52"},
      {R"({"preset":"p","every":"hourly","idle_days":1,"min_gb":2})",
       "unknown variant `hourly`, expected one of `daily`, `weekly`, `monthly` at line 1 column "
       "30"},
      {R"({"preset":"p","every":"daily","idle_days":1})",
       "missing field `min_gb` at line 1 column 44"},
      {R"({"every":"daily","idle_days":1,"min_gb":1})",
       "missing field `preset` at line 1 column 42"},
  };
  EXPECT_CASES(ScheduleInput, schedule);
  const std::vector<Case> preset = {
      {R"({"id":"free-space","idle_days":90,"min_gb":0.5,"target":null,"library":"/l","images_only":true,"judge":true})",
       R"({"id":"free-space","judge":true,"idle_days":90,"min_gb":0.5,"library":"/l","images_only":true,"target":null})"},
      {R"({"id":"x","idle_days":90,"min_gb":1})", "missing field `judge` at line 1 column 36"},
      {R"({"id":"x","judge":"no","idle_days":90,"min_gb":1})",
       "invalid type: string \"no\", expected a boolean at line 1 column 22"},
  };
  EXPECT_CASES(PresetInput, preset);
}

}  // namespace
