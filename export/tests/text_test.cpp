/*
 * Checks the text half of the export: size labels, Markdown escaping, the overview page and the
 * section made from each inline file. The rendering tests pass values straight in and compare
 * whole strings, so a changed space or newline fails them. The reading test writes real bytes into
 * a temporary tree and goes through the same root-plus-planned-file call for each case.
 */
#include "tree_fixture.hpp"

#include "zelto_export/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using export_test::Tree;
using namespace zelto_export;

TEST(ExportText, SizesAndEscapes) {
  // The form is picked before rounding: 10239 / 1024 is 9.999, still under 10, so it keeps a
  // decimal and prints "10.0 KB". 1280 is exactly 1.25 KB and must give 1.2, not 1.3.
  const std::vector<std::pair<std::uint64_t, std::string>> sizes = {
      {512, "512 B"},   {1023, "1023 B"},      {1536, "1.5 KB"},
      {1280, "1.2 KB"}, {20'971'520, "20 MB"}, {10'239, "10.0 KB"}};
  for (const auto& [n, s] : sizes) EXPECT_EQ(text::size_text(n), s) << n;
  EXPECT_EQ(text::escape("a#b$c*d<e>f[g\\h]i_j`k|l~m\nn\ro(p)!+-.9"),
            "a\\#b\\$c\\*d\\<e\\>f\\[g\\\\h\\]i\\_j\\`k\\|l\\~m n o(p)!+-.9");
}

TEST(ExportText, OverviewListsAtMost500Files) {
  Plan p;
  p.title = "My_Folder";
  p.intro = "  Folder sent\nfrom Zelto \n";
  // One file past the cap: f0 to f499 are listed and the last one is only counted, as "+1".
  for (int i = 0; i < 501; ++i)
    p.files.push_back(PlannedFile{"f" + std::to_string(i), 1536, Inline{}});
  const auto o = text::overview(p);
  EXPECT_TRUE(o.starts_with("# My\\_Folder\n\nFolder sent from Zelto\n\n- f0 \u00B7 1.5 KB\n"))
      << o;
  EXPECT_TRUE(o.ends_with("- f499 \u00B7 1.5 KB\n- \u2026 +1\n"));
  Plan empty;
  empty.title = "x";
  empty.intro = " \n";
  EXPECT_EQ(text::overview(empty), "# x\n\n");
}

TEST(ExportText, Sections) {
  // The fence must be longer than any backtick run inside, so three in the text need four around
  // it.
  EXPECT_EQ(text::render_section({"a/b.txt", "one ``` two\n\n", 9, false}),
            "## a/b.txt\n\n````\none ``` two\n````\n");
  EXPECT_EQ(text::render_section({"n.md", "# T\n\n  \n", 9, true}), "## n.md\n\n# T\n");
  EXPECT_EQ(text::render_section({"e.txt", "", 0, false}), "## e.txt\n\n```\n\n```\n");
}

TEST(ExportText, ReadsInlineFilesAsText) {
  Tree t;
  t.text("utf8.md", "\xEF\xBB\xBFhi\r\nthere\rend");
  t.text("le.txt", std::string("\xFF\xFE"
                               "h\0i\0",
                               6));
  t.text("be.txt", std::string("\xFE\xFF\0h\0i", 6));
  t.text("odd.txt", std::string("\xFF\xFE"
                                "h\0i",
                                5));
  // A high surrogate, 0xD800, with no low half after it.
  t.text("lone.txt", std::string("\xFF\xFE\x00\xD8", 4));
  t.text("nul.txt", std::string("a\0b", 3));
  t.text("latin1.txt", "caf\xE9");
  t.file("grown.txt", text::kSectionReadMax + 1);
  t.text("full.txt", std::string(text::kSectionReadMax, 'x'));
  struct Case {
    std::string path;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases = {
      {"utf8.md", "hi\nthere\nend"},
      {"le.txt", "hi"},
      {"be.txt", "hi"},
      {"odd.txt", std::nullopt},
      {"lone.txt", std::nullopt},
      {"nul.txt", std::nullopt},
      {"latin1.txt", std::nullopt},
      {"grown.txt", std::nullopt},
      {"full.txt", std::string(text::kSectionReadMax, 'x')},
  };
  for (const auto& c : cases) {
    // The planned size 7 matches no file's real length on purpose: the section's bytes come from
    // the plan.
    auto r = text::read_section(t.root(), PlannedFile{c.path, 7, Inline{}});
    ASSERT_TRUE(r) << c.path << ": " << r.error().message;
    // Two layers: an error means the file could not be read, an empty optional means it was read
    // but is not usable text.
    ASSERT_EQ(r->has_value(), c.text.has_value()) << c.path;
    if (*r) {
      EXPECT_EQ((*r)->text, *c.text) << c.path;
      EXPECT_EQ((*r)->bytes, 7u);
      EXPECT_EQ((*r)->markdown, c.path.ends_with(".md"));
    }
  }
  EXPECT_FALSE(text::read_section(t.root(), PlannedFile{"gone.txt", 1, Inline{}}));
}

}  // namespace
