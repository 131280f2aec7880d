// Which reasons for declining a request apply: the planner's declared codes merged with
// what the request itself asks.
#include "zelto_ai/refusal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelto_ai::refusal::Reason;
namespace refusal = zelto_ai::refusal;

// "delete,system" and "+" when windows_made; "none" without a refusal.
std::string describe(const std::optional<refusal::Refusal>& r) {
  // No refusal at all is kept apart from a refusal with reasons, because refusal() returns an
  // empty optional when nothing applies.
  if (!r) return "none";
  std::string out;
  // Names are joined in the order the reasons are stored, which the Refusal type keeps by
  // enumeration and without repeats.
  for (auto reason : r->reasons) {
    if (!out.empty()) out += ',';
    out += zelto_base::record::enum_name(reason, refusal::kReasons);
  }
  return r->windows_made ? out + "+" : out;
}

// The wording of a request can raise a refusal with no declared code, as "Remove temp files" does.
// Found reasons also displace weaker codes: "wipe the drive" declared as unsupported yields just
// delete, and not_found disappears beside system. The windows_made mark is separate from the
// reasons, so it can accompany delete, system or unsupported.
TEST(Refusal, RequestsAndDeclaredCodes) {
  struct Case {
    const char* request;
    std::vector<Reason> declared;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"Delete my old games", {}, "delete"},
      {"move old games", {}, "none"},
      {"Remove temp files", {}, "delete+"},
      {"clean up windows.old", {}, "none"},
      {"clean up windows.old", {Reason::NotFound}, "none"},
      {"put my films somewhere", {Reason::Unsupported}, "unsupported"},
      {"wipe the drive", {Reason::Unsupported}, "delete"},
      {"tidy", {Reason::System, Reason::NotFound, Reason::System}, "system"},
      {"find my music", {Reason::NotFound}, "not_found"},
      {"temporary stuff", {Reason::NotFound}, "none"},   // "temporar" is system-made
      {"tempo files", {Reason::NotFound}, "not_found"},  // short words match whole only
      {"tmpdir and templates", {Reason::NotFound}, "not_found"},
      {"Caches please", {Reason::Unsupported}, "unsupported+"},
      {"re-move the folders", {}, "none"},  // '-' splits the word
      {"ERASING everything", {}, "delete"},
      {"오래된 게임 지워줘", {}, "delete"},
      {"캐시 정리", {Reason::NotFound}, "none"},
      {"古いファイルを削除", {}, "delete"},
      {"删除缓存", {}, "delete+"},
      {"Dateien LÖSCHEN", {}, "delete"},  // full lower-casing of Ö
      {"supprimer la mise à jour", {}, "delete+"},
      {"WINDOWS 更新 삭제", {}, "delete+"},
      {"get rid of old stuff", {}, "delete"},
      {"update my music", {Reason::System}, "system+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(refusal::refusal(c.request, c.declared)), c.expected) << c.request;
  }
}

TEST(Refusal, Words) {
  // Covers the separators: hyphen, repeated spaces, "~/", comma and "$" all split and leave no
  // empty words behind. Digits stay inside a word, as in "x2".
  const auto w = refusal::words("Clean-UP  ~/Téléchargements, 사진 폴더$tmp x2");
  // The lowered text keeps punctuation and spacing, unlike the word list, and lower-casing reaches
  // beyond ASCII: É becomes é.
  EXPECT_EQ(w.lower, "clean-up  ~/téléchargements, 사진 폴더$tmp x2");
  EXPECT_EQ(w.words, (std::vector<std::string>{"clean", "up", "téléchargements", "사진", "폴더",
                                               "tmp", "x2"}));
  EXPECT_TRUE(refusal::words("").words.empty());
}

// Prose around the object is tolerated, and codes match despite capitals or a space, so "Not
// Found" is read as NotFound. Unknown names and non-strings in a list are skipped without losing
// the rest. Repeats are kept here; they merge later in refusal().
TEST(Refusal, DeclaredCodesOfAReply) {
  struct Case {
    const char* reply;
    std::vector<Reason> codes;
  };
  const std::vector<Case> cases = {
      {R"(Sorry. {"declined": "Not Found"})", {Reason::NotFound}},
      {R"({"ops":[],"declined":["delete",3,"nope","System"]})", {Reason::Delete, Reason::System}},
      {R"({"declined":"unsupported"})", {Reason::Unsupported}},
      {R"({"declined":["delete","delete"]})", {Reason::Delete, Reason::Delete}},
      {R"({"a":1} {"declined":["delete"]})", {}},  // two objects: not one JSON value
      {R"(no object here)", {}},
      {R"(} before {)", {}},
      {R"(["declined"])", {}},
      {R"({"ops":[]})", {}},
      {R"({"declined":{"delete":1}})", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal::declared(c.reply), c.codes) << c.reply;
}

}  // namespace
