// The rule set: its id table, normalisation and limits, the store, and the classifier.
#include "zelto_desktop_lib/rules/rules.hpp"

#include <zelto_affinity/map.hpp>
#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zelto_desktop_lib::rules {
namespace {

namespace fs = std::filesystem;

// A decoding failure is recorded with the input and the error, then an empty Rules is returned so
// that the calling test can go on.
Rules decoded(const std::string& json) {
  auto r = zelto_base::record::decode<Rules>(json);
  EXPECT_TRUE(r.has_value()) << json << ": " << r.error();
  return r ? *r : Rules{};
}

// Tests compare rule sets through this compact JSON, which covers every written field and gives a
// readable difference on failure.
std::string text(const Rules& r) {
  zelto_base::record::Json j;
  to_json(j, r);
  return zelto_base::record::compact(j);
}

// Makes n custom categories with the ids u1 to un. From n = 13 on the last ids are not valid ones,
// so a test of the count limit also shows which check comes first.
std::string customs(int n) {
  std::string s = R"({"custom":[)";
  for (int i = 1; i <= n; ++i) {
    s += std::string(i > 1 ? "," : "") + R"({"id":"u)" + std::to_string(i) +
         R"(","name":"c","keywords":[]})";
  }
  return s + "]}";
}

// Makes n rules with the distinct values /x0, /x1 and so on. They must differ, because normalize
// merges repeated paths and tokens. No category is given, so none can be refused as unknown.
std::string many(const std::string& member, int n, const std::string& key) {
  std::string s = "{\"" + member + "\":[";
  for (int i = 0; i < n; ++i) {
    s += std::string(i ? "," : "") + "{\"" + key + "\":\"/x" + std::to_string(i) + "\"}";
  }
  return s + "]}";
}

TEST(Rules, InternKnowsBuiltinAndTwelveCustomIds) {
  for (const char* yes : {"work", "system", "u1", "u9", "u10", "u12"}) {
    auto id = intern(yes);
    ASSERT_TRUE(id.has_value()) << yes;
    EXPECT_EQ(*id, yes);
  }
  // The match is exact: case counts, u01 is not another spelling of u1, and the numbers run from 1
  // to 12 only.
  for (const char* no : {"u0", "u13", "U1", "u01", "Work", "", "u", "mixed", "move"}) {
    EXPECT_FALSE(intern(no).has_value()) << no;
  }
}

TEST(Rules, NormalizeRefusals) {
  struct Case {
    std::string rules;
    std::string debug;
    std::string_view code;
  };
  // customs(13) also holds the invalid id u13, yet TooMany is expected, so the count is checked
  // before the ids. The id u7 is a valid one but no category here defines it, hence
  // UnknownCategory. A clue whose token starts with @ cannot point to a custom category even when
  // that category exists, as "@image" with u2 shows.
  const std::vector<Case> cases = {
      {customs(13), R"(TooMany("custom"))", "rules-too-many"},
      {R"({"custom":[{"id":"work","name":"W","keywords":[]}]})", "BadName", "rules-bad-name"},
      {R"({"custom":[{"id":"u13","name":"W","keywords":[]}]})", "BadName", "rules-bad-name"},
      {R"({"custom":[{"id":"u1","name":"  ","keywords":[]}]})", "BadName", "rules-bad-name"},
      {R"({"custom":[{"id":"u2","name":"a","keywords":[]},{"id":"u2","name":"b","keywords":[]}]})",
       "BadName", "rules-bad-name"},
      {R"({"clues":[{"token":"raw","category":"u7"}]})", R"(UnknownCategory("u7"))",
       "rules-unknown-category"},
      {R"({"custom":[{"id":"u2","name":"a","keywords":[]}],"clues":[{"token":"@image","category":"u2"}]})",
       R"(UnknownCategory("u2"))", "rules-unknown-category"},
      {R"({"folders":[{"path":"/a","category":"Work"}]})", R"(UnknownCategory("Work"))",
       "rules-unknown-category"},
      {many("clues", 201, "token"), R"(TooMany("clues"))", "rules-too-many"},
      {many("folders", 501, "path"), R"(TooMany("folders"))", "rules-too-many"},
  };
  for (const auto& c : cases) {
    auto r = normalize(decoded(c.rules));
    ASSERT_FALSE(r.has_value()) << c.rules;
    EXPECT_EQ(r.error().debug(), c.debug) << c.rules;
    EXPECT_EQ(r.error().code(), c.code) << c.rules;
  }
  // Exactly at the limits is fine.
  for (const auto& ok : {customs(12), many("clues", 200, "token"), many("folders", 500, "path")}) {
    EXPECT_TRUE(normalize(decoded(ok)).has_value()) << ok.substr(0, 40);
  }
}

TEST(Rules, NormalizeCleansNamesKeywordsCluesAndPaths) {
  std::string keywords;
  for (int i = 0; i < 30; ++i)
    keywords += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\"";
  // When two rules have the same cleaned path or token, the later one wins and keeps its later
  // place. " /Users/a/Games/ " becomes /Users/a/Games and gives way to the third folder, which
  // therefore comes after /Users/b. Entries that are blank after trimming are dropped.
  auto r = normalize(decoded(R"({
    "custom": [
      {"id": "u2", "name": " Ärger und sehr lange Namen hier ", "keywords": [" Foo ", "foo", "", "ÉCOLE"]},
      {"id": "u3", "name": "Many", "keywords": [)" +
                             keywords + R"(]}
    ],
    "folders": [
      {"path": " /Users/a/Games/ ", "category": "game"},
      {"path": "/Users/b", "category": "u3"},
      {"path": "/Users/a/Games", "category": "work"},
      {"path": "   "}
    ],
    "clues": [
      {"token": " Steam/ ", "category": "game"},
      {"token": "Raw//", "category": "u2"},
      {"token": "foo", "category": "u2"},
      {"token": "steam/"},
      {"token": "  "}
    ]
  })"));
  ASSERT_TRUE(r.has_value()) << r.error().debug();
  EXPECT_EQ(r->custom[0].name, "Ärger und sehr lange Nam");  // 24 characters, not bytes
  // " Foo " and "foo" become one keyword. The clue "Raw//" of u2 adds "raw", without its slashes,
  // and the clue "foo" adds nothing new.
  EXPECT_EQ(r->custom[0].keywords, (std::vector<std::string>{"foo", "école", "raw"}));
  // Of the 30 keywords k0 to k29 the first 24 stay; a surplus is cut off here, not refused.
  ASSERT_EQ(r->custom[1].keywords.size(), 24u);
  EXPECT_EQ(r->custom[1].keywords.back(), "k23");
  // Clues that pointed to u2 stay in the list with a null category. A token keeps its trailing
  // slashes, unlike a folder path.
  EXPECT_EQ(
      text(*r).substr(text(*r).find("\"folders\"")),
      R"("folders":[{"path":"/Users/b","category":"u3"},{"path":"/Users/a/Games","category":"work"}],)"
      R"("clues":[{"token":"raw//","category":null},{"token":"foo","category":null},)"
      R"({"token":"steam/","category":null}]})");
}

TEST(Rules, ClueOfACustomCategoryBecomesAKeywordWithinTheLimit) {
  std::string keywords;
  for (int i = 0; i < 24; ++i)
    keywords += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\"";
  auto r = normalize(decoded(R"({"custom":[{"id":"u3","name":"Full","keywords":[)" + keywords +
                             R"(]}],"clues":[{"token":"extra","category":"u3"}]})"));
  ASSERT_TRUE(r.has_value());
  // With 24 keywords already there, "extra" is not added, but its clue is made neutral all the
  // same and normalize still succeeds.
  EXPECT_EQ(r->custom[0].keywords.size(), 24u);
  ASSERT_EQ(r->clues.size(), 1u);
  EXPECT_FALSE(r->clues[0].category.has_value());
}

class RulesStore : public ::testing::Test {
 protected:
  // mkdtemp writes the final name into its argument, so the template has to be a writable array.
  // Each test gets a folder of its own.
  void SetUp() override {
    char tmpl[] = "/tmp/zelto-rules-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  void put(const std::string& text) {
    ASSERT_TRUE(zelto_base::atomic_file::write(dir_ / "rules.json", text));
  }
  // A failed read gives "<missing>", which no test here expects as file content, so it cannot pass
  // for an empty file.
  std::string get(const char* name = "rules.json") {
    auto t = zelto_base::file_read::whole(dir_ / name, 1 << 30);
    return t ? *t : "<missing>";
  }
  fs::path dir_;
};

TEST_F(RulesStore, LoadFallsBackToEmptyRulesAndLeavesTheFile) {
  EXPECT_EQ(text(load(dir_)), R"({"custom":[],"folders":[],"clues":[]})");  // missing
  // The three texts fail at different stages: the first is not JSON, the second has the wrong
  // type, and the third decodes but is refused by normalize because "work" is a built-in id.
  for (const std::string bad :
       {"[", "{\"custom\":7}", R"({"custom":[{"id":"work","name":"x","keywords":[]}]})"}) {
    put(bad);
    EXPECT_EQ(text(load(dir_)), R"({"custom":[],"folders":[],"clues":[]})") << bad;
    EXPECT_EQ(get(), bad);
  }
}

TEST_F(RulesStore, LoadReadsBothShapesAndDropsStaleCategories) {
  // The other shape is an array of three lists in the order custom, folders, clues. Where
  // normalize refuses the whole set for an unknown category, load drops just the rule that names
  // it, so /q stays while "/p/" and the clue go.
  put(R"([[{"id":"u1","name":"A","keywords":["x"]}],[{"path":"/p/","category":"gone"},{"path":"/q","category":"u1"}],[{"token":"T","category":"old"}]])");
  EXPECT_EQ(
      text(load(dir_)),
      R"({"custom":[{"id":"u1","name":"A","keywords":["x"]}],"folders":[{"path":"/q","category":"u1"}],"clues":[]})");
}

TEST_F(RulesStore, SaveWritesPrettyAndKeepsAnUnreadableStoreAside) {
  put("{broken");
  // The result is dereferenced unchecked, which relies on normalize accepting this input.
  Rules r = *normalize(decoded(R"({"clues":[{"token":"steam/","category":"game"}]})"));
  ASSERT_TRUE(save(dir_, r));
  EXPECT_EQ(get("rules.json.bad"), "{broken");
  EXPECT_EQ(get(),
            "{\n  \"custom\": [],\n  \"folders\": [],\n  \"clues\": [\n    {\n      \"token\": "
            "\"steam/\",\n"
            "      \"category\": \"game\"\n    }\n  ]\n}");
  EXPECT_EQ(text(load(dir_)), text(r));
  // A good store is simply replaced.
  ASSERT_TRUE(save(dir_, Rules{}));
  // Still the text from the first save: replacing a readable store does not touch the copy set
  // aside.
  EXPECT_EQ(get("rules.json.bad"), "{broken");
  EXPECT_EQ(text(load(dir_)), R"({"custom":[],"folders":[],"clues":[]})");
}

TEST_F(RulesStore, SaveCreatesTheDataDirectory) {
  // Neither a nor b exists yet, so save has to create both levels.
  const fs::path deeper = dir_ / "a" / "b";
  ASSERT_TRUE(save(deeper, Rules{}));
  EXPECT_TRUE(fs::exists(deeper / "rules.json"));
}

TEST(RulesClassifier, CluesEditTheBuiltInMapsAndOnlyClues) {
  const auto builtin = zelto_affinity::map::AffinityMap::builtin();
  const auto plain = classifier(decoded(
      R"({"custom":[{"id":"u1","name":"A","keywords":["x"]}],"folders":[{"path":"/a","category":"work"}]})"));
  // The sizes must agree before the loop indexes both lists with the same i.
  ASSERT_EQ(plain.maps().maps.size(), builtin.maps.size());
  for (std::size_t i = 0; i < builtin.maps.size(); ++i) {
    EXPECT_EQ(plain.maps().maps[i].dir, builtin.maps[i].dir);
    EXPECT_EQ(plain.maps().maps[i].kind_weights, builtin.maps[i].kind_weights);
    EXPECT_TRUE(plain.maps().maps[i].user_names.empty());
  }
  // A clue of a custom category (already neutral after normalisation) teaches no map.
  const auto edited = classifier(*normalize(decoded(
      R"({"custom":[{"id":"u1","name":"A","keywords":[]}],"clues":[{"token":"Tax Papers","category":"work"},{"token":"dice","category":"u1"}]})")));
  // The token is stored in lower case, and only the map of the category named by the clue receives
  // it.
  EXPECT_EQ(edited.maps().find(zelto_affinity::category::Category::work)->user_names,
            (std::vector<std::string>{"tax papers"}));
  for (const auto& m : edited.maps().maps) {
    if (m.category != zelto_affinity::category::Category::work) {
      EXPECT_TRUE(m.user_names.empty());
    }
  }
}

}  // namespace
}  // namespace zelto_desktop_lib::rules
