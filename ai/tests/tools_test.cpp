// The planner tools' specifications and the helpers every call goes through.
#include "zelto_ai/tools.hpp"
#include "zelto_ai/wire.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace tools = zelto_ai::tools;

// The schemas are compared as dumped text, so wording and key order are fixed along with
// structure. The drives tool carries no schema at all, and find_dirs has no required list, so each
// of its arguments may be left out.
TEST(ToolSpecs, FourToolsInOrderWithTheirSchemas) {
  const auto specs = tools::specs();
  ASSERT_EQ(specs.size(), 4U);
  EXPECT_EQ(specs[0].name, "find_dirs");
  EXPECT_EQ(specs[1].name, "folder_info");
  EXPECT_EQ(specs[2].name, "list_children");
  EXPECT_EQ(specs[3].name, "drives");
  EXPECT_FALSE(specs[3].parameters.has_value());
  // Stops the test before the dereferences below, which are undefined on an empty optional.
  ASSERT_TRUE(specs[1].parameters && specs[2].parameters);
  EXPECT_EQ(*specs[1].parameters, *specs[2].parameters);
  EXPECT_EQ(
      zelto_ai::wire::dump(*specs[1].parameters),
      R"({"properties":{"path":{"description":"Folder path exactly as it appears in the input or in an earlier tool result, including the {USER} placeholder.","type":"string"}},"required":["path"],"type":"object"})");
  const json& find = *specs[0].parameters;
  EXPECT_FALSE(find.contains("required"));
  EXPECT_EQ(find["properties"].size(), 5U);
  EXPECT_EQ(find["properties"]["min_bytes"]["type"], "integer");
  EXPECT_EQ(find["properties"]["limit"]["description"],
            "How many folders to return, 1 to 50. Default 20.");
}

// The argument is trimmed and {USER} replaced by the user name before the root is compared: with
// "me", "/Users/{USER}/Music" becomes "/Users/me/Music". A ".." segment is refused even when the
// text still begins with the root, as in "/Users/me/../etc", and a backslash separates segments
// too. Names that merely begin with dots, such as "..hidden", pass.
TEST(ToolPaths, PathArgument) {
  struct Case {
    json args;
    const char* root;
    std::string answer;  // the path, or "!" and the error text
  };
  const std::string missing = "!missing \"path\" argument";
  const std::string dots = "!\"..\" is not allowed in paths";
  const std::string outside = "!path is outside the scanned folder";
  const std::vector<Case> cases = {
      {{{"path", "  /Users/{USER}/Music \t"}}, "/Users/me", "/Users/me/Music"},
      {{{"path", "/Users/{USER}/Music"}}, "/Users/me/", "/Users/me/Music"},
      {{{"path", "/Users/me/"}}, "/Users/me", "/Users/me/"},  // trailing "/" kept
      {{{"path", "/Users/me2"}}, "/Users/me", outside},
      {{{"path", "/users/me/Music"}}, "/Users/me", outside},  // case matters
      {{{"path", "/Users/me/../etc"}}, "/Users/me", dots},
      {{{"path", "/Users/me\\..\\x"}}, "/Users/me", dots},
      {{{"path", "/Users/me/.."}}, "/Users/me", dots},
      {{{"path", "/Users/me/..hidden"}}, "/Users/me", "/Users/me/..hidden"},
      {{{"path", "/Users/me/..."}}, "/Users/me", "/Users/me/..."},
      {{{"path", 5}}, "/Users/me", missing},
      {{{"path", ""}}, "/Users/me", missing},
      {{{"path", "   "}}, "/Users/me", missing},
      {json::array({"/Users/me"}), "/Users/me", missing},
      {nullptr, "/Users/me", missing},
      {{{"path", "/anything"}}, "/", "/anything"},
  };
  for (const auto& c : cases) {
    auto r = tools::path_arg(c.args, "me", c.root);
    // The "!" prefix keeps an error text from being mistaken for a returned path.
    EXPECT_EQ(r ? *r : "!" + r.error(), c.answer) << c.args.dump() << " in " << c.root;
  }
}

TEST(ToolPaths, KeysParentsAndContainment) {
  struct Parent {
    const char* path;
    std::optional<std::string> parent;
  };
  // Outer spaces and trailing separators go first, then the last segment: "/Users/me/" gives
  // "/Users", not "/Users/me". Roots and bare names have no parent, so a walk upwards ends there.
  const std::vector<Parent> parents = {
      {"/", std::nullopt},
      {"C:\\", std::nullopt},
      {"/Users", "/"},
      {"C:\\Games\\", "C:\\"},
      {"name", std::nullopt},
      {"/Users/me/", "/Users"},
      {" /Users/me/Music ", "/Users/me"},
      {"//", std::nullopt},
      {"C:/Games", "C:/"},
  };
  for (const auto& p : parents) EXPECT_EQ(tools::parent_key(p.path), p.parent) << p.path;

  // Dropping trailing slashes must stop at the root, or "//" would become an empty key.
  EXPECT_EQ(tools::path_key("//"), "/");
  EXPECT_EQ(tools::path_key(" /a/b/ "), "/a/b");
  EXPECT_EQ(tools::path_key("C:\\\\"), "C:\\");
  EXPECT_EQ(tools::path_key("C:/"), "C:");

  struct In {
    const char* path;
    const char* root;
    bool inside;
  };
  // The match has to end at a separator, which is why "/a/bc" is not inside "/a/b". A root that
  // already ends in one, such as "/" or "C:\", needs no second. The folder itself counts as
  // inside.
  const std::vector<In> ins = {
      {"/a/b", "/a/b", true},    {"/a/b/c", "/a/b", true}, {"/a/bc", "/a/b", false},
      {"/a", "/a/b", false},     {"/x/y", "/", true},      {"C:\\x", "C:\\", true},
      {"/a/b\\c", "/a/b", true}, {"/A/b", "/a", false},
  };
  for (const auto& i : ins) EXPECT_EQ(tools::inside(i.path, i.root), i.inside) << i.path;
}

TEST(ToolBudget, FitCutsTheListFromItsEnd) {
  json result = {{"volumes", json::array()}};
  for (int i = 0; i < 5; ++i)
    result["volumes"].push_back({{"mount", "/mnt/v" + std::to_string(i)}});
  // Budgets are measured on the compact dump, here 113 bytes, so the limits below sit exactly on
  // and just under the real size.
  const std::size_t whole = zelto_ai::wire::dump(result).size();

  EXPECT_EQ(tools::fit(result, "volumes", whole), result);  // fits: unchanged, no mark

  // One byte too few forces a cut, and the truncated mark must fit in the budget as well. Dropping
  // one entry frees 20 bytes with its comma, while the mark costs 17, giving 110 of the 112
  // allowed.
  const json cut = tools::fit(result, "volumes", whole - 1);
  EXPECT_EQ(cut["truncated"], true);
  EXPECT_LT(cut["volumes"].size(), 5U);
  EXPECT_EQ(cut["volumes"][0]["mount"], "/mnt/v0");  // the first entries stay
  EXPECT_LE(zelto_ai::wire::dump(cut).size(), whole - 1);

  // Even the empty list needs 14 bytes without the mark, so no cut can reach 10 and an error
  // object is returned instead.
  const json none = tools::fit(result, "volumes", 10);
  EXPECT_EQ(none, tools::error("result too large for the remaining tool budget of this round; "
                               "ask for fewer items"));
  // A result without the list cannot be cut.
  EXPECT_TRUE(tools::is_error(tools::fit({{"path", std::string(100, 'x')}}, "volumes", 50)));
  EXPECT_FALSE(tools::is_error(result));
  EXPECT_EQ(zelto_ai::wire::dump(tools::error("x")), R"({"error":"x"})");
}

}  // namespace
