/*
 * Decodes small JSON texts into demo records and writes values back out, comparing results and
 * most error messages character for character. Each demo type has a read_record overload in its
 * own namespace, where argument-dependent lookup from the decoder can find it. ScanView names its
 * fields in a call chain and is only read, while Card keeps them in one table that serves both
 * directions. Expected errors carry a line and column, so lengthening an input text by even one
 * character can shift them.
 */
#include "zelto_base/record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace demo {

using zelto_base::record::Fields;
using zelto_base::record::Json;
using zelto_base::record::Result;
using zelto_base::record::Variant;

enum class Mode { link_only, move, move_and_link };
// The unknown-variant message lists the names in this order, so moving or adding an entry changes
// the error texts expected below.
inline constexpr std::array<Variant<Mode>, 3> kModes{
    {{Mode::link_only, "link_only"}, {Mode::move, "move"}, {Mode::move_and_link, "move_and_link"}}};

// The last argument is the name shown when the value has the wrong shape, as in "expected enum
// Mode".
inline Result read_record(const zelto_base::json::Node& n, Mode& m) {
  return zelto_base::record::read_enum(n, m, kModes, "Mode");
}

struct Inner {
  std::uint16_t port = 0;
};
inline Result read_record(const zelto_base::json::Node& n, Inner& r) {
  return Fields("Inner").req("port", r.port).read(n);
}

struct ScanView {
  std::string root;
  std::uint32_t files = 0;
  std::optional<std::string> label;
  // Differs on purpose from the 0.5 given in read_record: a result of 0.5 proves that the reader's
  // default was applied and not this initialiser.
  double ratio = 0.0;
  bool on = true;
  std::vector<Inner> inner;
  Mode mode = Mode::move;
};
// Nothing can be read until the closing read(n), the only call in the chain that receives the
// node; the calls before it name the members, their targets and their defaults.
inline Result read_record(const zelto_base::json::Node& n, ScanView& r) {
  return Fields("ScanView")
      .req("root", r.root)
      .req("files", r.files)
      .opt("label", r.label)
      .def("ratio", r.ratio, 0.5)
      .def("on", r.on, true)
      .def("inner", r.inner, std::vector<Inner>{})
      .def("mode", r.mode, Mode::move)
      .read(n);
}

}  // namespace demo

using zelto_base::record::decode;
using zelto_base::record::Json;

namespace {
// Folds both outcomes into one string, so that a table row can expect either "<ok>" or an exact
// error text.
std::string error_of(const std::string& text) {
  auto r = decode<demo::ScanView>(text);
  return r ? std::string("<ok>") : r.error();
}
}  // namespace

TEST(RecordRead, ReadsInAnyOrderAndSkipsExtras) {
  // The text puts files before root, adds an unknown nested member that must be passed over, and
  // gives label as null, which leaves the optional empty. The members ratio, on and inner are
  // absent and take their defaults.
  auto r = decode<demo::ScanView>(
      R"({"files":3,"extra":{"deep":[1,{"x":[]}]},"root":"/a","label":null,"mode":"link_only"})");
  // Must be an ASSERT: the lines below dereference r, which is undefined when it holds an error.
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->root, "/a");
  EXPECT_EQ(r->files, 3u);
  EXPECT_FALSE(r->label);
  EXPECT_EQ(r->ratio, 0.5);
  EXPECT_EQ(r->mode, demo::Mode::link_only);
}

TEST(RecordRead, ErrorTexts) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A refused scalar is reported at its last character: in the "3" row the value fills columns 22
  // to 24, hence 24. A refused map or sequence is reported just before its opening bracket, so
  // "[1]" gives column 0. A missing field is reported at the closing brace, and a duplicate at the
  // closing quote of the second key.
  const std::vector<Case> cases = {
      {R"({"root":"/a"})", "missing field `files` at line 1 column 13"},
      {R"({"files":1})", "missing field `root` at line 1 column 11"},
      {R"({"root":"/a","root":"/a","files":1})", "duplicate field `root` at line 1 column 19"},
      {R"({"root":"/a","files":"3"})",
       "invalid type: string \"3\", expected u32 at line 1 column 24"},
      {R"({"root":"/a","files":1.0})",
       "invalid type: floating point `1.0`, expected u32 at line 1 column 24"},
      {R"({"root":"/a","files":-1})",
       "invalid value: integer `-1`, expected u32 at line 1 column 23"},
      {R"({"root":"/a","files":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 31"},
      {R"({"root":"/a","files":1,"ratio":null})",
       "invalid type: null, expected f64 at line 1 column 35"},
      {R"({"root":"/a","files":1,"on":1})",
       "invalid type: integer `1`, expected a boolean at line 1 column 29"},
      {R"({"root":"/a","files":1,"mode":"copy"})",
       "unknown variant `copy`, expected one of `link_only`, `move`, `move_and_link` at line 1 "
       "column 36"},
      {R"({"root":"/a","files":1,"inner":[{"port":70000}]})",
       "invalid value: integer `70000`, expected u16 at line 1 column 45"},
      {R"({"root":"/a","files":1,"inner":{}})",
       "invalid type: map, expected a sequence at line 1 column 31"},
      {"[1]", "invalid type: sequence, expected struct ScanView at line 1 column 0"},
      {"{\n  \"root\": 5\n}", "invalid type: integer `5`, expected a string at line 2 column 11"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
  // Syntax messages are the JSON reader's own; only their position is ours.
  EXPECT_TRUE(error_of(R"({"root":"/a","files":1} x)").ends_with(" at line 1 column 25"));
}

TEST(RecordRead, IntegersAndFloats) {
  // 4294967295 is the largest u32; one more is refused in ErrorTexts. An integer is accepted for a
  // floating-point member, although 1.0 is not accepted for an integer one.
  auto r = decode<demo::ScanView>(R"({"root":"","files":4294967295,"ratio":1})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->files, 4294967295u);
  EXPECT_EQ(r->ratio, 1.0);
}

TEST(RecordWrite, CompactAndPretty) {
  Json j;
  j["b"] = "q\"\\\t\x01\x7f/é";
  j["a"] = Json::array();
  j["o"] = Json::object();
  j["n"] = nullptr;
  // Members come out in the order of insertion (b, a, o, n), not sorted by name.
  EXPECT_EQ(zelto_base::record::compact(j),
            "{\"b\":\"q\\\"\\\\\\t\\u0001\x7f/é\",\"a\":[],\"o\":{},\"n\":null}");
  Json p;
  p["x"] = 1;
  p["l"] = Json::array({1, 2});
  EXPECT_EQ(zelto_base::record::pretty(p), "{\n  \"x\": 1,\n  \"l\": [\n    1,\n    2\n  ]\n}");
}

TEST(RecordWrite, Floats) {
  using zelto_base::record::compact;
  using zelto_base::record::f32;
  using zelto_base::record::f64;
  EXPECT_EQ(compact(f64(1.0)), "1.0");
  EXPECT_EQ(compact(f64(0.0)), "0.0");
  EXPECT_EQ(compact(f64(0.1)), "0.1");
  // Widened to double, 0.1F would print as 0.10000000149011612; f32 has to pick the shortest
  // digits that identify the float.
  EXPECT_EQ(compact(f32(0.1F)), "0.1");
  EXPECT_EQ(compact(f32(0.7F)), "0.7");
  // JSON has no notation for NaN or infinity, so both are written as null.
  EXPECT_EQ(compact(f64(std::numeric_limits<double>::quiet_NaN())), "null");
  EXPECT_EQ(compact(f64(std::numeric_limits<double>::infinity())), "null");
}

TEST(RecordWrite, InvalidUtf8IsReplaced) {
  // The literal is split because b is a hex digit: written together, "\xffb" would be read as one
  // escape.
  Json j = std::string(
      "a\xff"
      "b");
  EXPECT_EQ(zelto_base::record::compact(j),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

TEST(RecordRead, EnumAsSingleMemberObject) {
  struct Case {
    std::string text;
    std::string result;
  };
  // Only null may stand beside the variant name. In the second row the 1 is refused at its own
  // column, 44; in the third the unknown name is refused at the end of its key, column 37.
  const std::vector<Case> cases = {
      {R"({"root":"/a","files":1,"mode":{"link_only":null}})", "<ok>"},
      {R"({"root":"/a","files":1,"mode":{"link_only":1}})",
       "invalid type: integer `1`, expected unit variant at line 1 column 44"},
      {R"({"root":"/a","files":1,"mode":{"copy":null}})",
       "unknown variant `copy`, expected one of `link_only`, `move`, `move_and_link` at line 1 "
       "column 37"},
      {R"({"root":"/a","files":1,"mode":{}})",
       "invalid type: map, expected enum Mode at line 1 column 30"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.result) << c.text;
  // The "<ok>" row shows only that the text decodes. This checks the value, and link_only cannot
  // be mistaken for the default, which is move.
  EXPECT_EQ(decode<demo::ScanView>(R"({"root":"/a","files":1,"mode":{"link_only":null}})")->mode,
            demo::Mode::link_only);
}

namespace demo {

// A word of a small vocabulary, read through its own reading type.
struct Colour {
  std::string text;
};
inline Result read_record(const zelto_base::json::Node& n, Colour& c) {
  // A value that is not a string keeps the error of read_value; the vocabulary is checked only
  // once there is text.
  if (auto r = zelto_base::record::read_value(n, c.text); !r) return r;
  if (c.text != "red" && c.text != "blue") {
    // Building the error from n gives it the position of the value itself, which then shows up
    // unchanged in the errors of Card.
    return std::unexpected(zelto_base::record::invalid_value(n, "a colour"));
  }
  return {};
}

struct Card {
  std::string name;
  std::optional<std::uint32_t> size;
  std::vector<std::string> tags;
  float share = 0;
  std::string colour;
  std::optional<std::string> edge;
  std::optional<std::string> note;
};

// The table is built on the first call and shared by reader and writer, so a field added here is
// handled in both directions.
const zelto_base::record::Description<Card>& card() {
  namespace r = zelto_base::record;
  // Entry order decides both the order of written members and which missing required member is
  // reported first. The via entries read through Colour, which checks the word, but store a plain
  // string: the first function takes the text out of the Colour, the second supplies what is
  // written.
  static const r::Description<Card> d{
      "Card",
      {r::req("name", &Card::name), r::opt("size", &Card::size),
       r::def("tags", &Card::tags, std::vector<std::string>{"new"}).omit_empty(),
       r::req("share", &Card::share),
       r::via<Colour>(
           "colour", &Card::colour, [](Colour c) { return c.text; },
           [](const std::string& s) { return s; }),
       r::opt_via<Colour>(
           "edge", &Card::edge, [](Colour c) { return c.text; },
           [](const std::string& s) { return s; }),
       r::opt("note", &Card::note).omit_empty()}};
  return d;
}
inline Result read_record(const zelto_base::json::Node& n, Card& c) {
  return card().read(n, c);
}

}  // namespace demo

TEST(RecordDescription, OneTableReadsAndWrites) {
  struct Case {
    std::string text;
    std::string written;  // or the reader's error
  };
  // An absent tags member becomes ["new"] and is written, whereas an explicit empty list stays
  // empty and is left out. The edge entry lacks omit_empty, so it is written as null when it has
  // no value; note has it and disappears.
  const std::vector<Case> cases{
      // Members in any order come out in the table's order, floats in their shortest form.
      {R"({"colour":"blue","share":0.1,"x":1,"edge":"red","name":"a","size":3,"tags":["t"],"note":"n"})",
       R"({"name":"a","size":3,"tags":["t"],"share":0.1,"colour":"blue","edge":"red","note":"n"})"},
      // Missing members take their defaults; an absent optional is null unless left out.
      {R"({"name":"a","share":1,"colour":"red"})",
       R"({"name":"a","size":null,"tags":["new"],"share":1.0,"colour":"red","edge":null})"},
      {R"({"name":"a","share":1,"colour":"red","tags":[],"edge":null})",
       R"({"name":"a","size":null,"share":1.0,"colour":"red","edge":null})"},
      // The first required member missing in table order is the one named.
      {R"({"tags":[]})", "missing field `name` at line 1 column 11"},
      {R"({"name":"a"})", "missing field `share` at line 1 column 12"},
      {R"({"name":"a","share":1})", "missing field `colour` at line 1 column 22"},
      // The reading type's refusal and position stand; so do the codec's own texts.
      {R"({"name":"a","share":1,"colour":"green"})",
       "invalid value: string \"green\", expected a colour at line 1 column 38"},
      {R"({"name":"a","share":1,"colour":"red","edge":"green"})",
       "invalid value: string \"green\", expected a colour at line 1 column 51"},
      {R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 18"},
      {R"([])", "invalid type: sequence, expected struct Card at line 1 column 0"},
  };
  for (const auto& c : cases) {
    auto r = decode<demo::Card>(c.text);
    std::string got;
    if (r) {
      Json j;
      // The decoded card goes back through the same table, so one comparison covers reading and
      // writing.
      demo::card().write(j, *r);
      got = zelto_base::record::compact(j);
    } else {
      got = r.error();
    }
    EXPECT_EQ(got, c.written) << c.text;
  }
}
