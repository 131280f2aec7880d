/*
 * Checks how new names are proposed from a rule and a set of fields, from plain rendering through
 * numbering, length limits and collisions to the resulting file operations. Most tests build items
 * with fields_of and rule_of, pass them to propose_fields and read the outcome through shown,
 * which folds a name or a problem into one string. Items under a made-up folder keep the disk out
 * of the result, while the Scratch fixtures create real files where existing names matter.
 * Proposals are read by the position of their item, even where numbers are handed out in another
 * order.
 */
#include "zelto_rename/propose.hpp"
#include "scratch.hpp"
#include "zelto_rename/preset.hpp"
#include "zelto_rename/read.hpp"

#include <gtest/gtest.h>

#include <map>

namespace zelto_rename::propose {
namespace {

using rename_test::Scratch;
using template_::Template;
namespace fs = std::filesystem;

// A rule that does not parse is recorded as a failure with its message, and an empty Template is
// returned so that the test can go on without dereferencing a failed result.
Template rule_of(std::string_view text) {
  auto t = Template::parse(text);
  EXPECT_TRUE(t) << text << ": " << (t ? "" : t.error().message());
  return t ? *t : Template{};
}

// The map yields its keys once and in sorted order, so the order in which a test lists its fields
// has no effect on the calls to set.
Fields fields_of(const std::map<std::string, std::string>& values) {
  Fields f;
  for (const auto& [k, v] : values) f.set(k, v);
  return f;
}

// The new name, or the problem as "!kind field=value".
std::string shown(const Proposal& p) {
  if (!p.problem) return p.new_name;
  // The kind's number is the index into this array, so the entries must stand in the order of
  // Problem::Kind, and a new kind needs its label at the matching position.
  constexpr const char* kKinds[] = {"missing", "bad", "empty", "no-file-name", "too-many"};
  std::string out = std::string("!") + kKinds[static_cast<int>(p.problem->kind)];
  // Field and value are added only when present: a missing year shows as "!missing year", and an
  // unreadable date as "!bad taken=soon".
  if (!p.problem->field.empty()) out += " " + p.problem->field;
  if (!p.problem->value.empty()) out += "=" + p.problem->value;
  return out;
}

// Sources under a folder that does not exist, so nothing on disk is in the way.
constexpr const char* kNowhere = "/nonexistent-zelto-rename/";

TEST(ProposeFields, RendersRulesOverFields) {
  struct Case {
    const char* rule;
    std::map<std::string, std::string> fields;
    const char* name;
  };
  const std::string korean(100, 'x');
  // An absent optional field takes its neighbouring separator or brackets with it, so "{title}
  // ({year?}).{ext}" gives "Heat.mkv" without a year. With several gaps, the separator in front of
  // the next present field is used: project and status alone give "catalog redesign FINAL.docx". A
  // width pads the leading number of a value, so "7화" under {n:3} becomes 007. When every
  // alternative is missing, the first one is reported, as in "{a|b}" giving "!missing a".
  const Case cases[] = {
      {"{taken:yyyy-MM-dd}_{place?}_{seq:4}.{ext}",
       {{"taken", "2023-05-12T14:30:22"}, {"ext", "jpg"}},
       "2023-05-12_0001.jpg"},
      {"{taken:yyyy-MM-dd}_{place?}_{seq:4}.{ext}",
       {{"taken", "2023-05-12T14:30:22"}, {"place", "Seoul"}, {"ext", "jpg"}},
       "2023-05-12_Seoul_0001.jpg"},
      {"{title} ({year?}).{ext}", {{"title", "Heat"}, {"ext", "mkv"}}, "Heat.mkv"},
      {"{title} ({year?}).{ext}",
       {{"title", "Heat"}, {"year", "1995"}, {"ext", "mkv"}},
       "Heat (1995).mkv"},
      {"{title} ({year})/{title} ({year}) [{res?}].{ext}",
       {{"title", "The Matrix"}, {"year", "1999"}, {"ext", "mkv"}},
       "The Matrix (1999)/The Matrix (1999).mkv"},
      {"{name}.{ext}", {{"name", "README"}}, "README"},
      {"{name}.{ext}", {{"name", ".bashrc"}}, ".bashrc"},
      {"{name}.{ext}", {{"name", "x"}, {"ext", "tar.gz"}}, "x.tar.gz"},
      {"{subject?} v{ver}.{ver_minor} {status?}.{ext}",
       {{"ver", "2"}, {"ver_minor", "0"}, {"ext", "docx"}},
       "v2.0.docx"},
      {"{client?} - {project?} - {subject?} {ver_tag?} {status?}.{ext}",
       {{"client", "Acme"}, {"project", "catalog redesign"}, {"subject", "spec"}, {"ext", "docx"}},
       "Acme - catalog redesign - spec.docx"},
      {"{client?} - {project?} - {subject?} {ver_tag?} {status?}.{ext}",
       {{"project", "catalog redesign"}, {"status", "FINAL"}, {"ext", "docx"}},
       "catalog redesign FINAL.docx"},
      {"{a?}_{b?}_{c}", {{"c", "x"}}, "x"},
      {"{{{name}}}.{ext}", {{"name", "a"}, {"ext", "txt"}}, "{a}.txt"},
      {"con.{ext}", {{"ext", "txt"}}, "_con.txt"},
      {"../../{name}x.{ext}", {{"name", "a"}, {"ext", "txt"}}, "ax.txt"},
      {"{name}/{name}.{ext}", {{"name", "a"}, {"ext", "txt"}}, "a/a.txt"},
      {"{name|title}", {{"title", "T"}}, "T"},
      {"{n:3}_{name}", {{"n", "7화"}, {"name", "a"}}, "007_a"},
      {"...", {}, "!empty"},
      {"/", {}, "!empty"},
      {"{x?}.{ext}", {{"ext", "txt"}}, "!empty"},
      {"{title|name} {year}", {{"name", "a"}}, "!missing year"},
      {"{a|b}", {}, "!missing a"},
      {"{taken:yyyy}", {{"taken", "soon"}}, "!bad taken=soon"},
      {"{modified}.{ext}", {{"modified", "x"}, {"ext", "txt"}}, "!bad modified=x"},
  };
  for (const auto& c : cases) {
    // Each case is a batch of its own, so {seq:4} starts again at 0001 for every rule.
    auto out = propose_fields({{std::string(kNowhere) + "src.bin", fields_of(c.fields)}},
                              rule_of(c.rule), {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(shown(out[0]), c.name) << c.rule;
  }
}

TEST(ProposeFields, NamesFitTwoHundredFiftyFiveBytes) {
  auto one = [](const std::string& rule) {
    return propose_fields({{std::string(kNowhere) + "a.txt", fields_of({{"ext", "txt"}})}},
                          rule_of(rule), {})[0]
        .new_name;
  };
  // The extension is kept whole and the stem pays for it: 255 less the 4 bytes of ".txt" leaves
  // 251.
  const auto ascii = one(std::string(300, 'a') + ".{ext}");
  EXPECT_EQ(ascii.size(), 255u);
  EXPECT_EQ(ascii, std::string(251, 'a') + ".txt");
  std::string hangul;
  for (int i = 0; i < 100; ++i) hangul += "가";  // 3 bytes each
  // The cut falls between characters, not bytes. Of the 251 bytes left for the stem, 83 characters
  // use 249, and an 84th would need 252, so the name ends up 2 bytes short of the limit.
  const auto cut = one(hangul + ".{ext}");
  EXPECT_EQ(cut.size(), 253u);  // 83 whole characters and ".txt"
  EXPECT_TRUE(cut.ends_with("가.txt"));
  // A folder component is cut alone, with no extension.
  const auto folder = one(std::string(300, 'b') + "/x.{ext}");
  // The limit holds for each component and not for the whole path: 255 bytes of folder plus
  // "/x.txt" make 261.
  EXPECT_EQ(folder, std::string(255, 'b') + "/x.txt");
}

TEST(ProposeFields, SourceWithoutAFileName) {
  auto out = propose_fields({{"/", {}}}, rule_of("x"), {});
  EXPECT_EQ(shown(out[0]), "!no-file-name");
  // With no name to replace, the target stays equal to the source, so the proposal describes no
  // move.
  EXPECT_EQ(out[0].target, "/");
  EXPECT_FALSE(out[0].changed);
}

TEST(ProposeFields, NumbersInDateAndNaturalOrderAroundTakenNumbers) {
  // The map is taken by value because the lambda adds ext to it before building the fields.
  auto item = [](const char* name, std::map<std::string, std::string> f) {
    f["ext"] = "mp3";
    return Item{std::string(kNowhere) + name, fields_of(f)};
  };
  // track|seq: files with a track keep it, the others are numbered around them; a file
  // that fails takes no number.
  auto out = propose_fields({item("b.mp3", {{"song", "B"}}), item("a10.mp3", {{"song", "A10"}}),
                             item("a9.mp3", {{"song", "A9"}}),
                             item("t.mp3", {{"song", "T"}, {"track", "2"}}), item("0.mp3", {})},
                            rule_of("{track:2|seq:2} {song}.{ext}"), {});
  // Numbers go out in natural order of the source names, while the results keep the order of the
  // items. "0.mp3" sorts first but lacks a song and uses nothing up, so a9 gets 01. T holds 02
  // through its track, which leaves 03 for a10 and 04 for b.
  std::vector<std::string> names;
  for (const auto& p : out) names.push_back(shown(p));
  EXPECT_EQ(names, (std::vector<std::string>{"04 B.mp3", "03 A10.mp3", "01 A9.mp3", "02 T.mp3",
                                             "!missing song"}));

  // A date sort key orders before the names: files without a date come last.
  auto dated =
      propose_fields({item("a.mp3", {{"modified", "2024-01-02T00:00:00"}}),
                      item("b.mp3", {{"modified", "2023-01-01T00:00:00"}}), item("c.mp3", {})},
                     rule_of("{seq:3}_{modified?}.{ext}"), {});
  // The older b.mp3 gets 001 although its name sorts after a.mp3. A date field with no format of
  // its own is written as year, month and day, without the time.
  EXPECT_EQ(shown(dated[0]), "002_2024-01-02.mp3");
  EXPECT_EQ(shown(dated[1]), "001_2023-01-01.mp3");
  EXPECT_EQ(shown(dated[2]), "003.mp3");

  // The start value is the first number handed out, and {seq} without a width adds no padding.
  ProposeOptions from_ten;
  from_ten.seq_start = 10;
  EXPECT_EQ(shown(propose_fields({item("x.mp3", {})}, rule_of("{seq}.{ext}"), from_ten)[0]),
            "10.mp3");
}

TEST(NaturalCompare, DigitRunsCompareAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // Leading zeros carry no weight, so "a010" and "a10" compare as equal, not merely close. In
  // "a01b" against "a1c" both runs count as 1, and the letters after them decide.
  const Case cases[] = {
      {"a9", "a10", -1}, {"a10", "a9", 1},    {"a010", "a10", 0}, {"a01b", "a1c", -1},
      {"a", "ab", -1},   {"x2y", "x2", 1},    {"b", "a", 1},      {"", "", 0},
      {"9", "10", -1},   {"가2", "가10", -1},
  };
  for (const auto& c : cases) {
    const int r = natural_compare(c.a, c.b);
    // Only the sign of the result is part of the contract checked here, so any positive or
    // negative value is reduced to 1 or -1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(SplitExt, KnownExtensionFirst) {
  // Packs the outcome into one string: stem, bar and extension, with "-" when there is no
  // extension and "!empty" when no stem could be kept.
  auto split = [](const char* name, std::optional<std::string> known) {
    auto r = split_ext(name, known);
    if (!r) return std::string("!empty");
    return r->stem + "|" + r->ext.value_or("-");
  };
  // The known extension is matched without regard to case, but the spelling found in the name is
  // what comes back.
  EXPECT_EQ(split("a.TXT", "txt"), "a|TXT");
  EXPECT_EQ(split("a.tar.gz", "tar.gz"), "a|tar.gz");
  // Without a known extension only the part after the last dot is taken, so the "tar" stays in the
  // stem.
  EXPECT_EQ(split("a.tar.gz", std::nullopt), "a.tar|gz");
  EXPECT_EQ(split("v1.2", std::nullopt), "v1.2|-");  // all digits: not an extension
  EXPECT_EQ(split("a.verylongext", std::nullopt), "a.verylongext|-");
  // Taking off the known extension leaves nothing before it, which is an error. In ".bashrc" below
  // no extension is known, and the leading dot counts as part of the stem.
  EXPECT_EQ(split(".txt", "txt"), "!empty");
  EXPECT_EQ(split(".bashrc", std::nullopt), ".bashrc|-");
  // Once ".txt" is off, the stem "a. " also loses its trailing space and dot.
  EXPECT_EQ(split("a. .txt", "txt"), "a|txt");
  // The suffix and the extension are reserved first: 255 less 2 for "_2" and 4 for ".txt" leaves
  // 249 for the stem.
  EXPECT_EQ(fit_name(std::string(260, 'a'), "_2", std::string("txt")),
            std::string(249, 'a') + "_2.txt");
  EXPECT_EQ(fit_name("abc", "", std::string(300, 'e')).size(), 301u);  // no room for the stem
}

// These tests need real files, because a name found on disk counts as taken just like one proposed
// for another item.
class Collisions : public Scratch {};

TEST_F(Collisions, SuffixesAgainstEachOtherAndTheDisk) {
  const auto p = file("p.txt");
  const auto q = file("q.txt");
  const auto same = file("same.txt");
  auto items = std::vector<Item>{{p, fields_of({{"ext", "txt"}})},
                                 {q, fields_of({{"ext", "txt"}})},
                                 {same, fields_of({{"ext", "txt"}})}};
  auto out = propose_fields(items, rule_of("same.{ext}"), {});
  // All three items ask for same.txt. The last one already has that name and keeps it despite its
  // place in the list, so the two before it move on to _2 and _3.
  EXPECT_EQ(out[0].new_name, "same_2.txt");
  EXPECT_EQ(out[0].target, path("same_2.txt"));
  EXPECT_TRUE(out[0].changed);
  EXPECT_EQ(out[1].new_name, "same_3.txt");
  EXPECT_EQ(out[2].new_name, "same.txt");
  EXPECT_FALSE(out[2].changed);

  // Something already on disk under the new name is never renamed over.
  file("taken.txt");
  auto onto = propose_fields({{p, fields_of({{"ext", "txt"}})}}, rule_of("taken.{ext}"), {});
  EXPECT_EQ(onto[0].new_name, "taken_2.txt");
  // Keys fold case: two new names that differ only in letter case do not both stand.
  auto folded =
      propose_fields({{p, fields_of({{"name", "Note"}})}, {q, fields_of({{"name", "NOTE"}})}},
                     rule_of("{name}"), {});
  EXPECT_EQ(folded[0].new_name, "Note");
  // The suffix goes onto the spelling this item asked for, so the capitals stay.
  EXPECT_EQ(folded[1].new_name, "NOTE_2");
}

TEST_F(Collisions, LetterCaseOnlyRenameIsFreeUnlessTheExactNameExists) {
  const auto src = file("report.txt");
  auto upper = propose_fields({{src, fields_of({{"ext", "txt"}})}}, rule_of("REPORT.{ext}"), {});
  // The only entry that matches REPORT.txt without regard to case is the source itself, and a file
  // does not stand in its own way.
  EXPECT_EQ(upper[0].new_name, "REPORT.txt");
  EXPECT_TRUE(upper[0].changed);
  // This step relies on a file system that tells letter case apart. Elsewhere the call would land
  // on report.txt itself, and no second file would exist to force the suffix.
  file("REPORT.txt");
  auto both = propose_fields({{src, fields_of({{"ext", "txt"}})}}, rule_of("REPORT.{ext}"), {});
  EXPECT_EQ(both[0].new_name, "REPORT_2.txt");
}

TEST_F(Collisions, AllNumbersTakenIsTooMany) {
  std::vector<Item> items;
  for (int i = 0; i < 10001; ++i) {
    items.push_back({path("f" + std::to_string(i)), fields_of({})});
  }
  // The sources are only composed paths and the rule has no fields, so all 10001 items compete for
  // the single name "x".
  auto out = propose_fields(std::move(items), rule_of("x"), {});
  int too_many = 0;
  // The problem is tested before it is dereferenced, and the resulting bool adds 0 or 1 to the
  // count.
  for (const auto& p : out) too_many += p.problem && p.problem->kind == Problem::Kind::too_many;
  EXPECT_EQ(too_many, 2);  // "x", then "x_2" ... "x_9999" serve 9999 files
}

TEST_F(Collisions, ReadBackKeepsNamesThatFollowTheRule) {
  // The same rule serves in both directions: its field list tells read_fields what to gather, and
  // its pattern is matched against the old name to recover the values.
  const auto rule = rule_of("{subject?} v{ver}.{ver_minor} {status?}.{ext}");
  const auto src = file("Team Meeting Minutes v2.0 FINAL.docx");
  const auto numbered = file("Budget v3.1_2.docx");
  std::vector<Item> items;
  for (const auto& p : {src, numbered})
    items.push_back({p, read::read_fields(p, 0, rule.fields())});
  auto out = propose_fields(std::move(items), rule, {});
  EXPECT_EQ(shown(out[0]), "Team Meeting Minutes v2.0 FINAL.docx");
  EXPECT_FALSE(out[0].changed);
  // Read back without its "_2": the name it would have is free, so it takes it.
  EXPECT_EQ(shown(out[1]), "Budget v3.1.docx");

  // A name the rule cannot read keeps the fields its name gave.
  Fields f = read::read_fields(src, 0, rule.fields());
  // read_back changes the fields in place and returns whether the rule matched the name, so
  // callers must look at the fields again afterwards.
  EXPECT_TRUE(read_back(rule, f, "Team Meeting Minutes v2.0 FINAL.docx"));
  EXPECT_EQ(*f.get("subject"), "Team Meeting Minutes");
  Fields g = fields_of({{"subject", "kept"}, {"ext", "docx"}});
  EXPECT_FALSE(read_back(rule, g, "no version here.docx"));
  EXPECT_EQ(*g.get("subject"), "kept");
  // An absent optional slot removes the field the name parse gave.
  Fields h = fields_of({{"status", "FINAL"}, {"ext", "docx"}});
  EXPECT_TRUE(read_back(rule, h, "Plan v1.0.docx"));
  EXPECT_FALSE(h.has("status"));
  EXPECT_EQ(*h.get("subject"), "Plan");
}

TEST(MergeAiValues, PrefixedAndPlainNames) {
  Fields f = fields_of({{"title", "mine"}});
  // Each plain name is stored under "ai:" and also fills the unprefixed field if that is still
  // free, so title keeps "mine" while place gets both. A name that already has the prefix sets
  // only the prefixed field. Values are trimmed first, and one that is blank after that sets
  // nothing.
  merge_ai_values(f, {{"title", "theirs"}, {"place", " Busan "}, {"ai:x", "X"}, {"gone", " "}});
  EXPECT_EQ(*f.get("title"), "mine");
  EXPECT_EQ(*f.get("ai:title"), "theirs");
  EXPECT_EQ(*f.get("place"), "Busan");
  EXPECT_EQ(*f.get("ai:place"), "Busan");
  EXPECT_EQ(*f.get("ai:x"), "X");
  EXPECT_FALSE(f.has("x"));
  EXPECT_FALSE(f.has("gone"));
  EXPECT_FALSE(f.has("ai:gone"));
}

TEST(ToMoveOps, RenamesInPlaceMovesElsewhere) {
  // Four proposals give two operations: the unchanged one and the one with a problem are left out.
  // The target's folder decides the kind, so b.txt beside its source is a Rename, and c/c.txt one
  // level down is a Relocate.
  std::vector<Proposal> ps = {
      {"/d/a.txt", "b.txt", "/d/b.txt", std::nullopt, true},
      {"/d/c.txt", "c/c.txt", "/d/c/c.txt", std::nullopt, true},
      {"/d/e.txt", "e.txt", "/d/e.txt", std::nullopt, false},
      {"/d/f.txt", "", "/d/f.txt", Problem::of(Problem::Kind::empty_name), false},
  };
  const auto ops = to_move_ops(ps);
  ASSERT_EQ(ops.size(), 2u);
  // std::get throws when the variant holds another alternative, so this line also checks the kind
  // of operation.
  const auto& rename = std::get<zelto_fsops::Rename>(ops[0]);
  EXPECT_EQ(rename.src, "/d/a.txt");
  EXPECT_EQ(rename.new_name, "b.txt");
  const auto& move = std::get<zelto_fsops::Relocate>(ops[1]);
  EXPECT_EQ(move.mode, zelto_fsops::Mode::Move);
  EXPECT_EQ(move.dst, "/d/c/c.txt");
}

class ProposeWith : public Scratch {};

TEST_F(ProposeWith, AiValuesByPathThenByName) {
  const auto a = file("a.txt");
  const auto b = file("b.txt");
  const auto c = file("c.txt");
  // The first entry is keyed by the full path and the second by the bare file name, and both must
  // find their file. Nothing matches c.txt, so its required field is reported as missing, prefix
  // included.
  const AiValues ai = {{a, {{"x", "alpha"}}}, {"b.txt", {{"x", "beta"}}}};
  auto out = propose_with(rule_of("{ai:x}_{seq:2}.{ext}"), {a, b, c}, ai, 0);
  EXPECT_EQ(shown(out[0]), "alpha_01.txt");
  EXPECT_EQ(shown(out[1]), "beta_02.txt");
  EXPECT_EQ(shown(out[2]), "!missing ai:x");
}

class PresetExamples : public Scratch {};

// Every work preset leaves a file already named by its own example alone.
TEST_F(PresetExamples, StayUnchanged) {
  for (const auto& preset : preset::kWorkPresets) {
    // The preset's id serves as a folder, so presets with equal examples do not meet under one
    // name and pick up a suffix.
    const auto src = file(std::string(preset.id) + "/" + std::string(preset.example));
    auto out = propose_with(rule_of(preset.rule), {src}, {}, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(shown(out[0]), preset.example) << preset.id;
    EXPECT_FALSE(out[0].changed) << preset.id;
  }
}

}  // namespace
}  // namespace zelto_rename::propose
