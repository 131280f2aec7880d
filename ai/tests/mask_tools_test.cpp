/*
 * Checks two helpers against tables of inputs: one replaces the user name in a path with {USER},
 * the other turns loosely typed JSON arguments into a set of folder filters. Each table is run by
 * the loop at the end of its test, which prints the input of a failing row and goes on to the
 * next. The filters are flattened to a line of text first, so one comparison also shows that no
 * other filter was set.
 */
#include "zelto_ai/mask.hpp"
#include "zelto_ai/tools.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;

// A component changes only when it equals the user name exactly, so "alice2" stays, and a match is
// replaced wherever it stands, twice in the "/srv" row. Separators come back as written, doubled
// or trailing ones included. An empty user name changes nothing.
TEST(MaskPath, WholeComponentsByteForByte) {
  struct Case {
    const char* path;
    const char* user;
    const char* masked;
  };
  const std::vector<Case> cases = {
      {"/home/alice/Documents", "alice", "/home/{USER}/Documents"},
      {"/home/alice", "alice", "/home/{USER}"},
      {"/home/alice/", "alice", "/home/{USER}/"},
      {"/home/alice2/x", "alice", "/home/alice2/x"},
      {"/home/Alice/x", "alice", "/home/Alice/x"},  // another folder on Linux: kept
      {"/srv/alice/home/alice", "alice", "/srv/{USER}/home/{USER}"},
      {"C:\\Users\\alice\\x", "alice", "C:\\Users\\{USER}\\x"},
      {"alice", "alice", "{USER}"},
      {"//alice//", "alice", "//{USER}//"},
      {"/home/alice/x", "", "/home/alice/x"},
      {"", "alice", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zelto_ai::mask_path(c.path, c.user), c.masked) << c.path;
}

// Bad input leaves a filter unset instead of failing. Limits are held to 1 through 50, but -3
// counts as unusable and leaves the default 20. Numeric strings are read like numbers, fractions
// are cut off (" 7.9 " gives 7), and values too large stop at the field's maximum, as 4294967296
// days becomes 4294967295.
TEST(FindDirs, NeverFails) {
  using zelto_ai::tools::FindDirs;
  // The inner json::parse throws on malformed text, so each row must be valid JSON; only its shape
  // may be wrong.
  auto parse = [](const char* text) { return FindDirs::parse(json::parse(text)); };
  // The filters that are set, and the limit when it is not the default.
  auto describe = [](const FindDirs& f) {
    std::string out;
    auto put = [&out](const char* name, const std::string& v) {
      // The std::string around the name makes this a string concatenation; two plain char pointers
      // could not be added.
      out += (out.empty() ? "" : " ") + std::string(name) + "=" + v;
    };
    if (f.category) put("category", *f.category);
    if (f.name_contains) put("name_contains", *f.name_contains);
    if (f.min_bytes) put("min_bytes", std::to_string(*f.min_bytes));
    if (f.older_than_days) put("older_than_days", std::to_string(*f.older_than_days));
    // The limit is a plain number, not an optional, so a row that leaves it at 20 prints nothing
    // here.
    if (f.limit != 20) put("limit", std::to_string(f.limit));
    return out;
  };
  struct Case {
    const char* args;
    const char* want;
  };
  const std::vector<Case> cases = {
      {R"({})", ""},
      {R"([1,2])", ""},
      {R"("text")", ""},
      {R"({"limit":0})", "limit=1"},
      {R"({"limit":500})", "limit=50"},
      {R"({"limit":-3})", ""},
      {R"({"limit":"x"})", ""},
      {R"({"limit":"7"})", "limit=7"},
      {R"({"limit":" 7.9 "})", "limit=7"},
      {R"({"limit":12.99})", "limit=12"},
      {R"({"limit":null})", ""},
      {R"({"category":"  Game "})", "category=game"},
      {R"({"category":""})", ""},
      {R"({"category":"  "})", ""},
      {R"({"category":5})", ""},
      {R"({"name_contains":" Steam Apps "})", "name_contains=Steam Apps"},
      {R"({"min_bytes":1073741824})", "min_bytes=1073741824"},
      {R"({"min_bytes":"1e3"})", "min_bytes=1000"},
      {R"({"min_bytes":-1})", ""},
      {R"({"min_bytes":"-1"})", ""},
      {R"({"min_bytes":"0x10"})", ""},
      {R"({"min_bytes":"nan"})", ""},
      {R"({"min_bytes":"+5"})", "min_bytes=5"},
      {R"({"min_bytes":1e30})", "min_bytes=18446744073709551615"},
      {R"({"min_bytes":"1e400"})", "min_bytes=18446744073709551615"},
      {R"({"min_bytes":true})", ""},
      {R"({"older_than_days":1e12})", "older_than_days=4294967295"},
      {R"({"older_than_days":4294967296})", "older_than_days=4294967295"},
      {R"({"older_than_days":"30"})", "older_than_days=30"},
      {R"({"older_than_days":0.5})", "older_than_days=0"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(parse(c.args)), c.want) << c.args;
}

}  // namespace
