/*
 * Checks the JSON record built from a file name and a rename Problem, with one code for each kind
 * tested.
 */
#include "zelto_desktop_lib/rename/problem.hpp"

#include <gtest/gtest.h>

namespace zelto_desktop_lib {
namespace {

using zelto_rename::propose::Problem;

// All four members are written in every case, with null where a kind has nothing to say: a missing
// field names only the field, a bad value gives both, and the other three kinds give neither.
TEST(RenameProblem, EachKindItsCodeAndMembers) {
  struct Case {
    Problem problem;
    const char* json;
  };
  const Case cases[] = {
      {Problem::missing("ai:x"),
       R"({"name":"a.txt","code":"rename-missing-field","field":"ai:x","value":null})"},
      {Problem::bad("taken", "soon"),
       R"({"name":"a.txt","code":"rename-bad-value","field":"taken","value":"soon"})"},
      {Problem::of(Problem::Kind::empty_name),
       R"({"name":"a.txt","code":"rename-empty-name","field":null,"value":null})"},
      {Problem::of(Problem::Kind::no_file_name),
       R"({"name":"a.txt","code":"rename-no-file-name","field":null,"value":null})"},
      {Problem::of(Problem::Kind::too_many),
       R"({"name":"a.txt","code":"rename-too-many","field":null,"value":null})"},
  };
  for (const auto& c : cases) {
    const zelto_base::record::Json j = RenameProblem::of("a.txt", c.problem);
    EXPECT_EQ(j.dump(), c.json);
  }
}

}  // namespace
}  // namespace zelto_desktop_lib
