/*
 * Checks the rules a new post must pass and the tidied form it is returned in. One post that is
 * valid but untidy serves as the base: the first test looks at its normalised form, and the table
 * of refusals changes one aspect of it at a time and compares the outcome. Several cases break two
 * rules at once to fix which is reported first. The last test covers the separate checks for ids,
 * tokens and report reasons.
 */
#include "zelto_share/validate.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zelto_share;
using api::Kind;
using api::NewPost;
using collect::FolderMeta;
using contact::Method;

// Nearly every field needs some tidying, yet the post must be accepted as it stands, because the
// refusal table relies on each failure coming from its own change alone.
NewPost good_want() {
  NewPost p;
  p.kind = Kind::Want;
  p.nickname = " CalmOtter12 ";
  p.lang = "EN-us";
  p.title = "  Old \n maps   of  town ";
  p.note = "  a note\nwith lines  ";
  // The second tag loses its spaces and "#", is lower-cased to "maps" and then dropped as a
  // duplicate of the first.
  p.tags = {"maps", " #Maps ", "history"};
  p.category = "  ";
  // The first value gains its "@" during normalisation, which makes the two contacts equal, so one
  // is left.
  p.contacts = {{Method::Telegram, "john_doe"}, {Method::Telegram, "@john_doe"}};
  p.client = {"1.1.0", "linux"};
  return p;
}

// "field:code" of the refusal, or "ok".
std::string outcome(const NewPost& p) {
  auto r = validate::normalized(p);
  if (r) return "ok";
  // std::get throws if the error holds another alternative, so a different kind of failure ends
  // the test instead of passing as a refusal.
  const auto& e = std::get<error::Invalid>(r.error());
  return e.field + ":" + e.code;
}

TEST(ShareValidate, NormalisedForm) {
  auto r = validate::normalized(good_want());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nickname, "CalmOtter12");
  EXPECT_EQ(r->lang, "en-us");
  EXPECT_EQ(r->title, "Old maps of town");
  // The note is only trimmed at its ends and keeps its line break, whereas the title has each run
  // of whitespace collapsed to one space.
  EXPECT_EQ(r->note, "a note\nwith lines");
  EXPECT_EQ(r->tags, (std::vector<std::string>{"maps", "history"}));
  // A category made only of blanks counts as none given and is not refused as badly formatted.
  EXPECT_FALSE(r->category);
  ASSERT_EQ(r->contacts.size(), 1u);
  EXPECT_EQ(r->contacts[0].value, "@john_doe");
}

struct Case {
  std::string name;
  std::function<void(NewPost&)> change;
  std::string want;
};

TEST(ShareValidate, Refusals) {
  const FolderMeta folder{"Maps", {{"a/b.png", 1, std::nullopt}}, 1, 1, false, 0};
  // Builds a change that swaps the single file of an otherwise valid folder. The folder, path and
  // hash are captured by value because the function is stored in the table and runs later.
  auto with_file = [folder](std::string path, std::optional<std::string> hash = std::nullopt) {
    return [folder, path, hash](NewPost& p) {
      p.folder = folder;
      p.folder->files[0] = {path, 1, hash};
    };
  };
  const std::string hex(64, 'a');
  const std::vector<Case> cases = {
      {"nickname", [](NewPost& p) { p.nickname = "ab"; }, "nickname:format"},
      {"lang one letter", [](NewPost& p) { p.lang = "e"; }, "lang:format"},
      {"lang 17 bytes", [](NewPost& p) { p.lang = std::string(17, 'e'); }, "lang:format"},
      {"lang underscore", [](NewPost& p) { p.lang = "pt_br"; }, "lang:format"},
      {"title blank", [](NewPost& p) { p.title = " \n\t"; }, "title:empty"},
      {"title 80", [](NewPost& p) { p.title = std::string(80, 'x'); }, "ok"},
      {"title 81", [](NewPost& p) { p.title = std::string(80, 'x') + "é"; }, "title:too_long"},
      {"note 1001", [](NewPost& p) { p.note = std::string(1001, 'n'); }, "note:too_long"},
      {"nine tags", [](NewPost& p) { p.tags = {"1", "2", "3", "4", "5", "6", "7", "8", "9"}; },
       "tags:too_many"},
      {"long tag among many",
       [](NewPost& p) {
         // Ten tags would also be too many, but the 25-character one is reported: the length of a
         // tag takes precedence over the number of tags.
         p.tags = {"1", "2", "3", "4", "5", "6", "7", "8", "9", std::string(25, 't')};
       },
       "tags:too_long"},
      {"category capital", [](NewPost& p) { p.category = "Work"; }, "category:format"},
      {"category 33", [](NewPost& p) { p.category = std::string(33, 'c'); }, "category:format"},
      {"no contacts", [](NewPost& p) { p.contacts.clear(); }, "contacts:required"},
      {"five equal contacts",
       [](NewPost& p) {
         // These would shrink to one contact once duplicates are dropped, so the limit has to
         // apply to the list as sent.
         p.contacts.assign(5, {Method::Email, "a@b.cd"});
       },
       "contacts:too_many"},
      {"bad second contact",
       [](NewPost& p) {
         // The refused field carries the zero-based position of the contact, so index 1 gives
         // "contacts.1".
         p.contacts[1] = {Method::Email, "nope"};
       },
       "contacts.1:format"},
      {"phone contact",
       [](NewPost& p) {
         p.contacts[0] = {Method::Viber, "x"};
       },
       "contacts.0:phone"},
      {"offer without folder", [](NewPost& p) { p.kind = Kind::Offer; }, "folder:required"},
      {"offer with no files",
       [folder](NewPost& p) {
         // An offer needs a folder with at least one file. The same empty folder is accepted below
         // for a want.
         p.kind = Kind::Offer;
         p.folder = folder;
         p.folder->files.clear();
       },
       "folder:empty"},
      {"want with no files",
       [folder](NewPost& p) {
         p.folder = folder;
         p.folder->files.clear();
       },
       "ok"},
      {"folder name blank", [folder](NewPost& p) { p.folder = folder, p.folder->name = " "; },
       "folder:format"},
      {"folder name slash", [folder](NewPost& p) { p.folder = folder, p.folder->name = "a/b"; },
       "folder:format"},
      {"5001 files",
       [folder](NewPost& p) {
         p.folder = folder;
         // The same path is repeated 5001 times, so the limit counts entries and not distinct
         // paths.
         p.folder->files.assign(5001, folder.files[0]);
       },
       "folder:too_many"},
      {"leading slash", with_file("/a"), "folder.files:format"},
      {"trailing slash", with_file("a/"), "folder.files:format"},
      {"double slash", with_file("a//b"), "folder.files:format"},
      {"dot", with_file("a/./b"), "folder.files:format"},
      {"dot dot", with_file("../b"), "folder.files:format"},
      {"colon", with_file("a:b"), "folder.files:format"},
      {"backslash", with_file("a\\b"), "folder.files:format"},
      {"upper-case hash", with_file("a", "blake3:" + std::string(64, 'A')), "folder.files:hash"},
      {"short hash", with_file("a", "blake3:" + hex.substr(1)), "folder.files:hash"},
      {"good hash", with_file("a", "blake3:" + hex), "ok"},
      {"no hash", with_file("a"), "ok"},
      {"client os 65", [](NewPost& p) { p.client.os = std::string(65, 'o'); }, "client:format"},
  };
  for (const auto& c : cases) {
    // Each case starts from a new post, so a change cannot leak into the next one.
    NewPost p = good_want();
    c.change(p);
    EXPECT_EQ(outcome(p), c.want) << c.name;
  }
}

// Lengths are tested on both sides of each limit: 64 and 65 for an id, 128 and 129 for a token,
// 500 and 501 for a reason.
TEST(ShareValidate, IdTokenReason) {
  auto field = [](const Result<void>& r) {
    return r ? std::string("ok") : std::get<error::Invalid>(r.error()).field;
  };
  EXPECT_EQ(field(validate::check_id(std::string(64, 'a'))), "ok");
  EXPECT_EQ(field(validate::check_id(std::string(65, 'a'))), "id");
  EXPECT_EQ(field(validate::check_id("a.b")), "id");
  EXPECT_EQ(field(validate::check_id("a/b")), "id");
  EXPECT_EQ(field(validate::check_id("")), "id");
  EXPECT_EQ(field(validate::check_token(std::string(128, 'f'))), "ok");
  EXPECT_EQ(field(validate::check_token(std::string(129, 'f'))), "token");
  // A reason is returned trimmed, and the test for emptiness applies after trimming, so three
  // spaces are refused as "empty".
  EXPECT_EQ(*validate::check_reason("  spam \n"), "spam");
  EXPECT_EQ(std::get<error::Invalid>(validate::check_reason("   ").error()).code, "empty");
  EXPECT_TRUE(validate::check_reason(std::string(500, 'r')));
  EXPECT_EQ(std::get<error::Invalid>(validate::check_reason(std::string(501, 'r')).error()).code,
            "too_long");
}

}  // namespace
