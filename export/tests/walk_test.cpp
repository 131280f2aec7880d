/*
 * Checks how a folder becomes an export plan, and how a plan's entries are checked again before
 * use. The first tests build a temporary tree, plan it for a target and compare the resulting
 * order, actions and skip reasons. The later ones pass hand-written paths and entries to the walk
 * helpers, since a plan may have been altered, or the disk may have changed, between planning and
 * opening.
 */
#include "tree_fixture.hpp"

#include "zelto_export/walk.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using export_test::Tree;
using namespace zelto_export;

std::string reason_name(SkipReason r) {
  return std::string(zelto_base::record::enum_name(r, kSkipReasons));
}

// "path:inline", "path:upload image image/png" or "path!reason", in plan order.
std::vector<std::string> lines(const Plan& p) {
  // Planned files come first and skipped ones after, so an expected list holds two separately
  // ordered runs, not one sorted list.
  std::vector<std::string> out;
  for (const auto& f : p.files) {
    if (const auto* up = std::get_if<Upload>(&f.action)) {
      out.push_back(f.path + ":upload " +
                    std::string(zelto_base::record::enum_name(up->media, kMedia)) + " " + up->mime);
    } else {
      out.push_back(f.path + ":inline");
    }
  }
  for (const auto& s : p.skipped) out.push_back(s.path + "!" + reason_name(s.reason));
  return out;
}

// A failed plan is recorded without ending the test, and an empty plan is returned, so later
// comparisons fail normally instead of dereferencing an error.
Plan plan_of(const Tree& t, Target target, Options o = {}) {
  auto p = zelto_export::plan(t.root(), target, o);
  EXPECT_TRUE(p.has_value()) << (p ? "" : p.error().message);
  return p ? *p : Plan{};
}

TEST(ExportWalk, DecidesEachFileByTargetSizeAndName) {
  Tree t;
  // 65536 bytes is the largest text kept inline by default. One byte more becomes an upload for
  // Notion and too_large for Miro.
  t.file("Notes.md", 65536);
  t.file("Long.md", 65537);
  // The pair sits on either side of Miro's image limit of 6,000,000 bytes; Notion takes both.
  t.file("a.png", 6'000'000);
  t.file("b.png", 6'000'001);
  t.file("archive.ZIP", 10);
  t.file("README", 10);
  t.file("x.", 10);
  // Size is judged before the extension: this is reported as empty although .xyz would be
  // unsupported anyway.
  t.file("empty.xyz", 0);
  t.file("song.mp3", 10);
  t.file("report.docx", 10);
  // From here to the pipe, entries must vanish without a trace: they appear neither among the
  // files nor among the skipped, unlike README, which gets a reason.
  t.file(".profile", 10);
  t.file("Thumbs.db", 10);
  t.file(".DS_Store", 10);
  t.file("desktop.INI", 10);
  t.file("~$lock.docx", 10);
  t.file(".zelto-hold/held.png", 10);
  t.file("_dead-links/gone.png", 10);
  t.file(".hidden/in.png", 10);
  ASSERT_EQ(::symlink("a.png", t.at("link.png").c_str()), 0);
  ASSERT_EQ(::mkfifo(t.at("pipe.txt").c_str(), 0600), 0);

  EXPECT_EQ(
      lines(plan_of(t, Target::Notion)),
      (std::vector<std::string>{
          "a.png:upload image image/png", "archive.ZIP:upload file application/zip",
          "b.png:upload image image/png", "Long.md:upload file text/markdown", "Notes.md:inline",
          "report.docx:upload file "
          "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
          "song.mp3:upload audio audio/mpeg", "empty.xyz!empty", "README!unsupported",
          "x.!unsupported"}));
  EXPECT_EQ(
      lines(plan_of(t, Target::Miro)),
      (std::vector<std::string>{
          "a.png:upload image image/png", "Notes.md:inline",
          "report.docx:upload document "
          "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
          "archive.ZIP!unsupported", "b.png!too_large", "empty.xyz!empty", "Long.md!too_large",
          "README!unsupported", "song.mp3!unsupported", "x.!unsupported"}));
  // Hidden names now go through the ordinary rules, so .profile turns from absent into unsupported
  // and the picture in .hidden is uploaded.
  Options hidden;
  hidden.include_hidden = true;
  auto with_hidden = lines(plan_of(t, Target::Notion, hidden));
  EXPECT_NE(std::find(with_hidden.begin(), with_hidden.end(), ".profile!unsupported"),
            with_hidden.end());
  EXPECT_NE(
      std::find(with_hidden.begin(), with_hidden.end(), ".hidden/in.png:upload image image/png"),
      with_hidden.end());
}

TEST(ExportWalk, BreadthFirstInCaseFoldedOrder) {
  Tree t;
  for (const char* f :
       {"c.txt", "B.txt", "a.txt", "b.txt", "z/deep/d.txt", "y/e.txt", "Z2/f.txt"}) {
    t.file(f, 3);
  }
  auto p = plan_of(t, Target::Notion);
  std::vector<std::string> order;
  for (const auto& f : p.files) order.push_back(f.path);
  // A folder's files come before anything deeper. Among the folders y, z, Z2, z has no direct
  // files, so Z2/f.txt at depth one precedes z/deep/d.txt at depth two. B.txt and b.txt fold to
  // the same name, and the capital goes first.
  EXPECT_EQ(order, (std::vector<std::string>{"a.txt", "B.txt", "b.txt", "c.txt", "y/e.txt",
                                             "Z2/f.txt", "z/deep/d.txt"}));
}

TEST(ExportWalk, CapsFilesAndSkips) {
  Tree t;
  // Numbering from 1000 keeps every name the same width, so name order equals number order: 1000
  // to 1199 fill the 200 places and 1200 to 1249 are skipped.
  for (int i = 0; i < 250; ++i) t.file("img" + std::to_string(1000 + i) + ".png", 1);
  auto p = plan_of(t, Target::Miro);
  EXPECT_EQ(p.files.size(), 200u);
  EXPECT_EQ(p.files.back().path, "img1199.png");
  ASSERT_EQ(p.skipped.size(), 50u);
  EXPECT_EQ(p.skipped.front().path, "img1200.png");
  EXPECT_EQ(p.skipped.front().reason, SkipReason::TooMany);

  Tree many;
  // Names without an extension are all skipped. The list stops at 1000 entries, n10000 to n10999,
  // and the other 500 survive only as a count.
  for (int i = 0; i < 1500; ++i) many.file("n" + std::to_string(10000 + i), 1);
  auto q = plan_of(many, Target::Notion);
  EXPECT_EQ(q.skipped.size(), 1000u);
  EXPECT_EQ(q.skipped_more, 500u);
  EXPECT_EQ(q.skipped.back().path, "n10999");
}

TEST(ExportWalk, RootAndTitle) {
  Tree t;
  t.file("f.txt", 1);
  auto empty_dir = t.root() + "/Empty Folder";
  t.dir("Empty Folder");
  // The trailing slash must not leave the title empty.
  auto p = zelto_export::plan(empty_dir + "/", Target::Notion, Options{"intro", 200, 65536, false});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->title, "Empty Folder");
  EXPECT_EQ(p->intro, "intro");
  EXPECT_TRUE(p->files.empty() && p->skipped.empty() && p->skipped_more == 0);

  auto file = zelto_export::plan(t.at("f.txt"), Target::Notion, {});
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message, "폴더가 아니다");
  EXPECT_FALSE(zelto_export::plan(t.at("missing"), Target::Notion, {}));

  // The link points back to its own parent tree, so a walk that followed links below the root
  // would go round in circles. Only the root itself may be a link, and the title is then the
  // link's name, not its target's.
  ASSERT_EQ(::symlink(t.root().c_str(), t.at("Empty Folder/up").c_str()), 0);
  auto via_link = zelto_export::plan(t.at("Empty Folder/up"), Target::Notion, {});
  ASSERT_TRUE(via_link);
  EXPECT_EQ(via_link->title, "up");
  EXPECT_EQ(via_link->files.size(), 1u);  // the link below the root itself is left out

  auto dotted = zelto_export::plan(empty_dir + "/.", Target::Notion, {});
  ASSERT_TRUE(dotted);
  // The last component "." is no usable name, so the title falls back to the path as given.
  EXPECT_EQ(dotted->title, empty_dir + "/.");
}

TEST(ExportWalk, UnreadableFolderIsRecordedAndTheWalkGoesOn) {
  // Permission bits do not stop root, so the locked folder would be read and the expectation would
  // fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  Tree t;
  t.file("locked/in.txt", 1);
  t.file("ok/in.txt", 1);
  ASSERT_EQ(::chmod(t.at("locked").c_str(), 0), 0);
  // Plan first, compare later: the mode is restored in between, because the fixture cannot empty a
  // folder it may not read when it removes the tree.
  auto p = plan_of(t, Target::Notion);
  ::chmod(t.at("locked").c_str(), 0700);
  EXPECT_EQ(lines(p), (std::vector<std::string>{"ok/in.txt:inline", "locked!unreadable"}));
}

TEST(ExportWalk, PlannedPaths) {
  struct Case {
    std::string path;
    bool ok;
  };
  // A backslash is an ordinary file name character here. Empty components are refused wherever
  // they fall, which covers "a//b", "a/" and the leading slash.
  for (const auto& c : std::vector<Case>{{"a/b.txt", true},
                                         {"a\\b", true},
                                         {"", false},
                                         {"/etc/passwd", false},
                                         {"../x", false},
                                         {"a//b", false},
                                         {"a/", false},
                                         {"a/./b", false},
                                         {"a/../../b", false}}) {
    auto r = walk::planned_path("/r", c.path);
    EXPECT_EQ(r.has_value(), c.ok) << c.path;
    if (!r) {
      EXPECT_EQ(r.error().message, "계획의 경로가 올바르지 않다");
    }
  }
  EXPECT_EQ(*walk::planned_path("/r/", "a/b"), "/r/a/b");
}

TEST(ExportWalk, TamperedPlanEntriesAreRefused) {
  struct Case {
    std::string path;
    Action action;
    bool ok;
  };
  // Each refused entry breaks a rule the planner itself keeps: the action must fit the extension,
  // the media and MIME type must both agree with it, and no component, at any depth, may be hidden
  // or reserved. The .txt paths under .ssh and .git have an acceptable extension, so the folder
  // name alone refuses them.
  const std::vector<Case> cases = {
      {"a/b.png", Upload{Media::Image, "image/png"}, true},
      {"notes.md", Inline{}, true},
      {"secret.key", Inline{}, false},
      {"photo.png", Inline{}, false},
      {"a.png", Upload{Media::Image, "text/html"}, false},
      {"a.png", Upload{Media::Document, "image/png"}, false},
      {".ssh/id_rsa.txt", Inline{}, false},
      {"a/.git/config.txt", Inline{}, false},
      {".zelto-hold/x.png", Upload{Media::Image, "image/png"}, false},
      {"x/_dead-links/y.png", Upload{Media::Image, "image/png"}, false},
      {"~$doc.pdf", Upload{Media::Document, "application/pdf"}, false},
      {"Thumbs.db", Inline{}, false},
      {"../up.txt", Inline{}, false},
  };
  for (const auto& c : cases) {
    // The check answers with something that tests true on refusal, hence the negation before
    // comparing with ok.
    EXPECT_EQ(!walk::check_planned(Target::Miro, PlannedFile{c.path, 1, c.action}), c.ok) << c.path;
  }
}

TEST(ExportWalk, OpenPlannedStaysBeneathTheRootWithoutLinks) {
  Tree t;
  Tree outside;
  outside.text("secret.txt", "outside");
  t.text("in/a.txt", "inside");
  t.dir("swapped");
  // A plain blocking open of a pipe for reading waits for a writer, and none ever comes here; the
  // call has to return an error instead of hanging.
  ASSERT_EQ(::mkfifo(t.at("fifo.txt").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(outside.root().c_str(), t.at("away").c_str()), 0);
  ASSERT_EQ(::symlink(outside.at("secret.txt").c_str(), t.at("l.txt").c_str()), 0);

  auto ok = walk::open_planned(t.root(), "in/a.txt");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->size, 6u);
  // Links are refused both as the last component and on the way to it, even though the files they
  // lead to exist and are readable.
  for (const char* bad : {"away/secret.txt", "l.txt", "fifo.txt", "in", "swapped/x.txt", "../x"}) {
    auto r = walk::open_planned(t.root(), bad);
    EXPECT_FALSE(r) << bad;
  }
  EXPECT_EQ(walk::open_planned(t.root(), "fifo.txt").error().message, "일반 파일이 아니다");
  // A link in the middle of the path gives the same message as a pipe at its end, so callers
  // cannot tell the two apart by text.
  EXPECT_EQ(walk::open_planned(t.root(), "away/secret.txt").error().message, "일반 파일이 아니다");
}

}  // namespace
