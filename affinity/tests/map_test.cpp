/*
 * Checks the path from TOML text to a finished category map. Most tests send one text through
 * load_one, then look either at the fields of the resulting map or at the error. Texts that break
 * the TOML or the expected types are refused while reading; texts that read well but hold unknown
 * names or bad size points are refused by normalize. The last tests load the built-in texts, first
 * one by one and then as a set, and pin their counts and weights, so an edit to a built-in map has
 * to be matched in the expected table.
 */
#include "zelto_affinity/map.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zelto_affinity::map {
namespace {

using ::testing::HasSubstr;
using zelto_scan::kind::number;
using Dir = std::vector<std::pair<std::string, float>>;

// Loads the text under the fixed name t.toml, which the error checks below expect to see. A load
// error is passed on as it is. On success the map is taken with at(0), which throws instead of
// reading past the end if the set is empty.
std::expected<CategoryMap, MapError> load_one(std::string_view text) {
  const MapText texts[] = {{"t.toml", text}};
  auto loaded = AffinityMap::load(texts);
  if (!loaded) return std::unexpected(loaded.error());
  return loaded->maps.at(0);
}

// Gives one string for either outcome, so a text that loads when it should fail shows up as a
// mismatch with ok, not as access to an error that does not exist.
std::string debug_of(std::string_view text) {
  auto m = load_one(text);
  return m ? std::string("ok") : m.error().debug();
}

constexpr std::string_view kHead = "category = \"system\"\nrelocate_hint = \"move_and_link\"\n";

std::string with_head(std::string_view rest) {
  return std::string(kHead) + std::string(rest);
}

TEST(Normalize, OnlyRequiredKeysGiveDefaults) {
  auto m = load_one(kHead);
  ASSERT_TRUE(m) << m.error().debug();
  EXPECT_EQ(m->category, Category::system);
  EXPECT_EQ(m->relocate_hint, RelocateHint::move_and_link);
  EXPECT_EQ(m->bytes_share, 0.5f);
  EXPECT_EQ(m->min_files, 1u);
  EXPECT_TRUE(m->gate_inner);
  EXPECT_FALSE(m->anchor_at);
  for (float w : m->kind_weights) EXPECT_EQ(w, 0.0f);
  EXPECT_TRUE(m->no_anchor.empty() && m->companions.empty() && m->suppress.empty() &&
              m->paths.empty() && m->dir.empty() && m->inner.empty() && m->user_names.empty() &&
              m->user_globs.empty());
  EXPECT_FALSE(m->size);
}

TEST(Normalize, Scalars) {
  struct Case {
    const char* line;
    float bytes_share;
    std::uint32_t min_files;
  };
  // bytes_share is clamped to 0..1, so 1.7 gives 1.0 and -0.2 gives 0.0. min_files is raised to at
  // least 1, and the largest 32-bit value passes unchanged. The key a row does not set keeps its
  // default, hence 0.5 or 1 in the other column.
  const Case cases[] = {
      {"bytes_share = 1", 1.0f, 1},
      {"bytes_share = 1.7", 1.0f, 1},
      {"bytes_share = -0.2", 0.0f, 1},
      {"min_files = 0", 0.5f, 1},
      {"min_files = 4294967295", 0.5f, 4294967295u},
  };
  for (const auto& c : cases) {
    auto m = load_one(with_head(c.line));
    ASSERT_TRUE(m) << c.line << ": " << m.error().debug();
    EXPECT_EQ(m->bytes_share, c.bytes_share) << c.line;
    EXPECT_EQ(m->min_files, c.min_files) << c.line;
  }
}

TEST(Read, RefusedTexts) {
  struct Case {
    std::string text;
    const char* message;  // part of the reader's message
  };
  // Out-of-range shares are clamped, but wrong types and non-finite numbers are errors. Variants
  // are case-sensitive, so Work fails where work is accepted. min_files takes integers only: 2.0
  // is refused although it is whole, and 4294967296 is one past the 32-bit maximum. The
  // missing-key rows leave out kHead, since it would supply the key.
  const Case cases[] = {
      {"category = \"Work\"\nrelocate_hint = \"move\"", "unknown variant `Work`"},
      {"category = \"work\"\nrelocate_hint = \"copy\"", "expected one of `link_only`"},
      {"relocate_hint = \"move\"", "missing field `category`"},
      {"category = \"work\"", "missing field `relocate_hint`"},
      {with_head("min_files = 2.0"), "invalid type: floating point `2.0`, expected u32"},
      {with_head("min_files = -1"), "invalid value: integer `-1`, expected u32"},
      {with_head("min_files = 4294967296"), "invalid value"},
      {with_head("bytes_share = true"), "invalid type: boolean `true`"},
      {with_head("bytes_share = nan"),
       "invalid value: floating point `nan`, expected a finite f32"},
      {with_head("[dir]\nx = -inf"), "invalid value: floating point `-inf`"},
      {with_head("bytes_share = \"0.5\""), "invalid type: string \"0.5\""},
      {with_head("gate_inner = 1"), "invalid type: integer `1`"},
      {with_head("[kind]\naudio = \"1\""), "invalid type"},
      {with_head("[[inner]]\nglob = \"x\""), "missing field `w`"},
      {with_head("inner = [[\"x\"]]"), "struct RawInner with 2 elements"},
      {with_head("[size]\nkinds = [\"audio\"]"), "missing field `points`"},
      {with_head("size = [[\"audio\"]]"), "struct RawSize with 2 elements"},
      {with_head("[size]\nkinds = [\"audio\"]\npoints = [[1.0, 2.0, 3.0]]"), "invalid length 3"},
      {with_head("[size]\nkinds = [\"audio\"]\npoints = [1.0]"), "invalid type"},
      {with_head("bytes_share = 0.1\nbytes_share = 0.2"), ""},  // a key given twice
      {"category = ", ""},                                      // syntax
  };
  for (const auto& c : cases) {
    auto m = load_one(c.text);
    ASSERT_FALSE(m) << c.text;
    // get_if gives null when the error holds another alternative; the ASSERT below ends the test
    // before parse is dereferenced.
    auto* parse = std::get_if<MapError::Parse>(&m.error().v);
    ASSERT_NE(parse, nullptr) << c.text << " -> " << m.error().debug();
    EXPECT_EQ(parse->file, "t.toml");
    // An empty expected message is a substring of any text, so the last two rows pin the error
    // type, file and line but not the wording.
    EXPECT_THAT(parse->source.message, HasSubstr(c.message)) << c.text;
    EXPECT_GT(parse->source.line, 0u) << c.text;
  }
}

TEST(Read, GarbageIsRefusedNotFatal) {
  // The first text would be accepted but for the ill-formed UTF-8 in its comment, so comments are
  // validated too. The NUL byte needs the string constructor with a length, because a plain C
  // string would end there. The 5000 open brackets must come back as a parse error and not exhaust
  // the stack.
  const std::string texts[] = {
      std::string("category = \"work\"\nrelocate_hint = \"move\"\n# \xFF\xFE\n"),
      std::string("category = \"w\0rk\"", 15),
      "category = \"work\"\nrelocate_hint = \"move\"\nx = " + std::string(5000, '['),
      with_head("min_files = 99999999999999999999999"),
      "\xEF\xBB\xBF[[[",
  };
  for (const auto& t : texts) {
    auto m = load_one(t);
    ASSERT_FALSE(m);
    EXPECT_TRUE(std::holds_alternative<MapError::Parse>(m.error().v)) << m.error().debug();
  }
}

TEST(Read, PositionAndKeyOfAnError) {
  auto m = load_one(with_head("[size]\nkinds = [\"audio\"]\npoints = [[1.0, 2.0], [3.0, \"x\"]]"));
  ASSERT_FALSE(m);
  const auto& parse = std::get<MapError::Parse>(m.error().v);
  EXPECT_EQ(parse.source.key, "size.points[1][1]");
  EXPECT_EQ(parse.source.line, 5u);
}

// A table may also be written as an array in field order: glob then w for inner, kinds then points
// for size. Both forms can be mixed in one list, globs come out in lower case, and whole numbers
// are accepted as weights.
TEST(Read, InnerAndSizeAsArrays) {
  auto m =
      load_one(with_head("inner = [[\"A*\", 0.5], { glob = \"B\", w = 1 }]\n"
                         "size = [[\"audio\"], [[1, 0.1]]]"));
  ASSERT_TRUE(m) << m.error().debug();
  EXPECT_EQ(m->inner, (Dir{{"a*", 0.5f}, {"b", 1.0f}}));
  ASSERT_TRUE(m->size);
  EXPECT_EQ(m->size->points.size(), 1u);
}

// Unlisted keys are skipped at the top level, inside [size] and as whole tables, whatever their
// value. The keys of [kind] are different: they are kind names, and an unknown one is an error.
TEST(Read, UnlistedKeysAreIgnored) {
  auto m =
      load_one(with_head("colour = [1, \"x\"]\n[kind]\nvideo = 1\n[size]\nkinds = [\"video\"]\n"
                         "points = [[1, 1]]\nnote = true\n[extra]\nx = 1"));
  EXPECT_TRUE(m) << m.error().debug();
}

TEST(Normalize, Errors) {
  struct Case {
    std::string text;
    std::string debug;
  };
  // These texts get through the reader and fail in normalize. With two unknown kinds only the
  // first, Document, is reported. The first value of each point must strictly increase, so 1
  // followed by 1 fails just as 2 followed by 1 does, and neither list may be empty. Companion
  // names are neither trimmed nor folded, so Work and a work with a leading blank are both
  // unknown.
  const Case cases[] = {
      {with_head("[kind]\nDocument = 1.0\nZebra = 1.0\naudio = 1.0"),
       "UnknownKind { file: \"t.toml\", kind: \"Document\" }"},
      {with_head("[size]\nkinds = [\"audio\", \"mp3\"]\npoints = [[1, 1]]"),
       "UnknownKind { file: \"t.toml\", kind: \"mp3\" }"},
      {with_head("[size]\nkinds = [\"audio\"]\npoints = [[1, 1], [1, 2]]"),
       "BadSize { file: \"t.toml\" }"},
      {with_head("[size]\nkinds = [\"audio\"]\npoints = [[2, 1], [1, 2]]"),
       "BadSize { file: \"t.toml\" }"},
      {with_head("[size]\nkinds = [\"audio\"]\npoints = []"), "BadSize { file: \"t.toml\" }"},
      {with_head("[size]\nkinds = []\npoints = [[1, 1]]"), "BadSize { file: \"t.toml\" }"},
      {with_head("companions = [\"photo\", \"Work\"]"),
       "UnknownCompanion { file: \"t.toml\", category: \"Work\" }"},
      {with_head("companions = [\" work\"]"),
       "UnknownCompanion { file: \"t.toml\", category: \" work\" }"},
  };
  for (const auto& c : cases) EXPECT_EQ(debug_of(c.text), c.debug) << c.text;
}

// A star expands to all categories in their fixed order, and repeats are not removed: ten from the
// star plus photo makes 11 entries, with photo last.
TEST(Normalize, Companions) {
  auto all = load_one(with_head("companions = [\"*\"]"));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->companions, std::vector<Category>(category::kAll.begin(), category::kAll.end()));
  auto more = load_one(with_head("companions = [\"*\", \"photo\"]"));
  ASSERT_TRUE(more);
  EXPECT_EQ(more->companions.size(), 11u);
  EXPECT_EQ(more->companions.back(), Category::photo);
}

// Names are folded before aliases are compared with them, so MUSIC is dropped because of Music,
// and été because of ÉTÉ. Aliases that remain get weight 1.0.
TEST(Normalize, DirAndAliases) {
  auto m =
      load_one(with_head("[dir]\nMusic = 1.0\n\"ÉTÉ\" = 0.5\n"
                         "[aliases]\nen = [\"MUSIC\", \"Songs\"]\nde = [\"Musik\", \"été\"]"));
  ASSERT_TRUE(m) << m.error().debug();
  // [dir] in byte order, then de before en; aliases already present are dropped.
  EXPECT_EQ(m->dir, (Dir{{"music", 1.0f}, {"été", 0.5f}, {"musik", 1.0f}, {"songs", 1.0f}}));

  // Game and game are different TOML keys that fold to the same name. Both entries stay, in the
  // byte order of the original keys, so the 0.5 of Game comes first.
  auto twice = load_one(with_head("[dir]\nGame = 0.5\ngame = 0.7"));
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->dir, (Dir{{"game", 0.5f}, {"game", 0.7f}}));
}

TEST(Normalize, PatternsSuppressInner) {
  auto m =
      load_one(with_head("no_anchor = [\"~/x\", \"/home/*\"]\npaths = [\"*:/Windows\"]\n"
                         "suppress = [\"Node_Modules\", \"INSTALL*.EXE\"]\n"
                         "[[inner]]\nglob = \"*.UPROJECT\"\nw = -0.5\n"));
  ASSERT_TRUE(m) << m.error().debug();
  // A pattern that does not parse, here ~/x, is dropped without failing the load, so one of the
  // two entries is left. The ASSERT guards the index on the next line.
  ASSERT_EQ(m->no_anchor.size(), 1u);
  EXPECT_EQ(m->no_anchor[0].text, "/home/*");
  ASSERT_EQ(m->paths.size(), 1u);
  EXPECT_TRUE(m->paths[0].any_drive);
  EXPECT_EQ(m->suppress, (std::vector<std::string>{"node_modules", "install*.exe"}));
  // Inner weights may be negative and are not clamped at zero.
  EXPECT_EQ(m->inner, (Dir{{"*.uproject", -0.5f}}));
}

// Two texts for one category fail the whole load, even when their contents are identical. The
// debug form prints the variant name System, not the id system.
TEST(AffinityMap, DuplicateCategory) {
  const MapText texts[] = {{"a.toml", kHead}, {"b.toml", kHead}};
  auto loaded = AffinityMap::load(texts);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().debug(), "Duplicate(System)");
}

TEST(AffinityMap, ParseDebugForm) {
  auto d = debug_of("category = \"x\"\nrelocate_hint = \"move\"");
  EXPECT_THAT(d, HasSubstr("Parse { file: \"t.toml\", source: TomlError { message: \"unknown "
                           "variant `x`"));
  // The column counts from 1 and points at the value: the key, the equals sign and two blanks take
  // 11 characters, so the opening quote is at 12.
  EXPECT_THAT(d, HasSubstr("key: \"category\", line: 1, column: 12 }"));
}

// Runs the two stages of a load separately, so a failure shows which one refused the text. The
// texts must stand in category order, and each file name must be the category id plus .toml.
TEST(BuiltinMaps, EachTextLoadsAndNormalises) {
  auto texts = builtin_texts();
  ASSERT_EQ(texts.size(), 10u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto raw = read_raw(texts[i].text);
    ASSERT_TRUE(raw) << texts[i].file << ": " << raw.error().message;
    EXPECT_EQ(category::index(raw->category), i) << texts[i].file;
    EXPECT_EQ(texts[i].file, std::string(category::id(raw->category)) + ".toml");
    // The raw value is moved from here, so checks that read its category have to come before this
    // line.
    auto m = normalize(texts[i].file, std::move(*raw));
    EXPECT_TRUE(m) << m.error().debug();
  }
}

TEST(BuiltinMaps, EmbeddedBytesEqualTheFiles) {
  const char* root = std::getenv("ZELTO_SOURCE_DIR");
  if (root == nullptr) GTEST_SKIP() << "ZELTO_SOURCE_DIR is not set";
  for (const auto& t : builtin_texts()) {
    // Binary mode stops line endings from being translated on platforms that do so, which would
    // make the byte comparison fail.
    std::ifstream in(std::string(root) + "/affinity/maps/" + std::string(t.file), std::ios::binary);
    ASSERT_TRUE(in) << t.file;
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), t.text) << t.file;
  }
}

TEST(BuiltinMaps, Content) {
  auto set = AffinityMap::builtin();
  ASSERT_EQ(set.maps.size(), 10u);
  // Position equals category index; the lookups by plain number further down depend on this.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(category::index(set.maps[i].category), i);

  struct Facts {
    Category c;
    RelocateHint hint;
    float bytes_share;
    std::uint32_t min_files;
    bool gate_inner;
    // Empty braces in the table mean that the map sets no anchor_at.
    std::optional<float> anchor_at;
    std::size_t dir, inner, companions, suppress, paths, no_anchor;
  };
  using H = RelocateHint;
  // dir counts: [dir] keys plus the aliases not already among them.
  const Facts facts[] = {
      {Category::work, H::move, 0.4f, 2, true, {}, 27 + 8, 7, 4, 0, 0, 0},
      {Category::game, H::move_and_link, 0.6f, 1, false, 0.9f, 29 + 6, 17, 10, 10, 0, 8},
      {Category::dev, H::move_and_link, 0.2f, 3, false, 0.9f, 26 + 7, 37, 10, 0, 0, 8},
      {Category::music, H::link_only, 0.6f, 2, true, {}, 37 + 5, 9, 3, 0, 0, 0},
      {Category::movie, H::move, 0.85f, 1, true, {}, 46 + 5, 16, 4, 0, 0, 0},
      {Category::video, H::move, 0.8f, 1, true, {}, 27 + 5, 24, 5, 0, 0, 0},
      {Category::photo, H::copy_verify, 0.35f, 8, true, {}, 19 + 4, 11, 2, 0, 0, 0},
      {Category::cad, H::move, 0.5f, 1, true, {}, 21 + 6, 3, 3, 0, 0, 0},
      {Category::utility, H::move_and_link, 0.7f, 1, true, {}, 25 + 11, 9, 4, 0, 0, 0},
      {Category::system, H::move_and_link, 0.5f, 1, true, {}, 0, 0, 10, 0, 40, 0},
  };
  for (const auto& f : facts) {
    const auto& m = set.maps[category::index(f.c)];
    // Adds the category id to any failure in this round of the loop, as the checks below do not
    // print it.
    SCOPED_TRACE(std::string(category::id(f.c)));
    EXPECT_EQ(m.relocate_hint, f.hint);
    // Floats are compared exactly, so the value read from the text must round to the same float as
    // the literal.
    EXPECT_EQ(m.bytes_share, f.bytes_share);
    EXPECT_EQ(m.min_files, f.min_files);
    EXPECT_EQ(m.gate_inner, f.gate_inner);
    EXPECT_EQ(m.anchor_at, f.anchor_at);
    EXPECT_EQ(m.dir.size(), f.dir);
    EXPECT_EQ(m.inner.size(), f.inner);
    EXPECT_EQ(m.companions.size(), f.companions);
    EXPECT_EQ(m.suppress.size(), f.suppress);
    EXPECT_EQ(m.paths.size(), f.paths);
    EXPECT_EQ(m.no_anchor.size(), f.no_anchor);
  }

  const auto& game = set.maps[1];
  auto games = std::find_if(game.dir.begin(), game.dir.end(),
                            [](const auto& e) { return e.first == "games"; });
  ASSERT_NE(games, game.dir.end());
  EXPECT_EQ(games->second, 0.9f);  // the alias does not replace the [dir] weight

  // The four aliases are the tail of dir, matching 19 + 4 in the table. Stepping back four from
  // the end needs at least that many entries.
  const auto& photo = set.maps[6];
  // Aliases in language order de, en, es, fr, ja, pt, zh; photos already present.
  EXPECT_EQ(Dir(photo.dir.end() - 4, photo.dir.end()),
            (Dir{{"fotos", 1.0f}, {"bilder", 1.0f}, {"写真", 1.0f}, {"照片", 1.0f}}));

  const auto& cad = set.maps[7];
  // The array is indexed by the number of the kind. Weights above 1 are kept, as 1.2 shows.
  EXPECT_EQ(cad.kind_weights[number(Kind::cad)], 1.2f);
  EXPECT_EQ(cad.kind_weights[number(Kind::model3d)], 0.6f);
  EXPECT_EQ(cad.kind_weights[number(Kind::audio)], 0.0f);

  const auto& music = set.maps[3];
  ASSERT_TRUE(music.size);
  EXPECT_EQ(music.size->kinds, std::vector<Kind>{Kind::audio});
  EXPECT_EQ(music.size->points.size(), 4u);
  EXPECT_EQ(music.size->points[0], std::make_pair(0.5f, -0.25f));
  ASSERT_TRUE(set.maps[6].size);
  EXPECT_EQ(set.maps[6].size->kinds, (std::vector<Kind>{Kind::image, Kind::raw}));

  for (float w : set.maps[9].kind_weights) EXPECT_EQ(w, 0.0f);
  // Pins both ends of the path list, which the count of 40 alone would not.
  EXPECT_EQ(set.maps[9].paths.front().text, "*:/windows");
  EXPECT_EQ(set.maps[9].paths.back().text, "/home/*/.local");
}

}  // namespace
}  // namespace zelto_affinity::map
