/*
 * Builds real folders with fixed times under a temporary directory, hands them to the listing
 * together with journal lines made in memory, and compares the resulting entries as compact JSON
 * text. Entries come from holding folders, from journaled steps and from "_dead-links" folders,
 * and they share one sort order. The last test goes through the application state instead, where
 * the journal is read from disk. File contents are written before a folder's time is set, since
 * adding a file to a folder changes that time.
 */
#include "zelto_desktop_lib/hold/list.hpp"

#include <zelto_fsops/journal.hpp>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zelto_testsupport/scoped_env.hpp>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;
using zelto_fsops::Mode;
using zelto_fsops::Relocate;
using zelto_fsops::journal::JournalLine;
using zelto_fsops::journal::Phase;
using zelto_testsupport::ScopedEnv;

// Owns a fresh directory for one test and deletes it with its contents at the end of the scope.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zelto-hold-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  // Returns a string so that callers can append with "+". The argument must be relative: an
  // absolute one would replace the temporary directory in the join.
  std::string operator/(const std::string& rel) const { return (path_ / rel).native(); }

 private:
  fs::path path_;
};

// The temporary stream is closed at the end of its statement, so the bytes are in the file before
// the caller goes on.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Sets access and modification time to the same second. Call it after the folder's direct content
// is in place, or the next file created there moves the time to now.
void folder_at(const std::string& p, std::time_t at) {
  fs::create_directories(p);
  const struct utimbuf times { at, at };
  ::utime(p.c_str(), &times);
}

std::vector<std::string> rows(const std::vector<hold::Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries)
    out.push_back(zelto_base::record::compact(hold::write_json(e).value()));
  return out;
}

// Path and plans go in unescaped, so a plan has to be passed with its quotes, as in "\"pln_a\"".
std::string row(const std::string& path, const char* area, std::uint64_t bytes, std::uint64_t at,
                const std::string& plans = "") {
  return "{\"path\":\"" + path + "\",\"area\":\"" + area + "\",\"bytes\":" + std::to_string(bytes) +
         ",\"at\":" + std::to_string(at) + ",\"plans\":[" + plans + "]}";
}

// The held path tells where the step left the file it set aside; lines without one, such as Begin,
// pass nothing.
JournalLine line(const char* plan, std::uint64_t seq, Relocate op, Phase phase,
                 std::optional<std::string> held = std::nullopt) {
  std::optional<zelto_fsops::Path> h;
  if (held) h = *held;
  return JournalLine::make(plan, seq, op, phase, h);
}

TEST(HoldList, HoldingFoldersListTheirBatchFoldersOnly) {
  TempDir t;
  const std::string ko = t / "home/젤토 보관함";
  const std::string en = t / "home/Zelto Holding";
  folder_at(ko + "/rebuildable/b2", 100);
  write_file(en + "/duplicates/b1/home_x/a.jpg", "12345");
  folder_at(en + "/duplicates/b1", 200);
  write_file(en + "/duplicates/stray.jpg", "loose");  // a file, not a batch
  // Following this link would list the same batch a second time under another path.
  fs::create_directory_symlink(en + "/duplicates/b1", en + "/duplicates/link");
  // The third folder does not exist and adds nothing. The 5 bytes lie one level deeper, in
  // "home_x", so sizes are summed through the tree.
  EXPECT_EQ(rows(hold::list({ko, en, t / "home/Zelto Ablage"}, {}, {})),
            (std::vector<std::string>{row(en + "/duplicates/b1", "duplicates", 5, 200),
                                      row(ko + "/rebuildable/b2", "rebuildable", 0, 100)}));
}

TEST(HoldList, OriginalsOfDoneStepsWithTheirPlans) {
  TempDir t;
  // The folder name joins plan and step number: "pln_a" with step 3 gives "pln_a-3". The entry is
  // this folder, although the journal names the file inside it.
  const std::string step = t / "w/.zelto-hold/pln_a-3";
  write_file(step + "/photo.jpg", "abc");
  folder_at(step, 300);
  write_file(t / "w/.zelto-hold/pln_b-0/other.txt", "x");
  const Relocate copy{Mode::CopyVerify, t / "w/photo.jpg", t / "out/photo.jpg"};
  std::vector<JournalLine> lines = {
      line("pln_a", 3, copy, Phase::Begin),
      line("pln_a", 3, copy, Phase::Done, step + "/photo.jpg"),
      line("pln_b", 0, {Mode::CopyVerify, t / "w/other.txt", t / "o2"}, Phase::Done,
           t / "w/.zelto-hold/pln_b-0/other.txt"),
  };
  // Undone: pln_b's folder is still there but no longer an item.
  lines.push_back(line("pln_b", 0, {Mode::CopyVerify, t / "w/other.txt", t / "o2"}, Phase::Undone));
  EXPECT_EQ(rows(hold::list({}, lines, {})),
            (std::vector<std::string>{row(step, "originals", 3, 300, "\"pln_a\"")}));
}

TEST(HoldList, RolledBackStepsLeavePartialItemsLast) {
  TempDir t;
  const std::string parked = t / "w/.zelto-hold/pln_c-1";
  write_file(parked + "/half.bin", "12");
  // 999 is newer than the batch's 1, yet the parked folder is expected last: the area is compared
  // before the time.
  folder_at(parked, 999);
  folder_at(t / "home/Zelto Holding/duplicates/old", 1);
  const Relocate op{Mode::CopyVerify, t / "w/half.bin", t / "dst/half.bin"};
  const auto listed = rows(hold::list({t / "home/Zelto Holding"},
                                      {line("pln_c", 1, op, Phase::Begin),
                                       line("pln_c", 1, op, Phase::Aborted, parked + "/half.bin")},
                                      {}));
  // The partial item carries no plan, although journal lines of "pln_c" name it.
  EXPECT_EQ(listed, (std::vector<std::string>{
                        row(t / "home/Zelto Holding/duplicates/old", "duplicates", 0, 1),
                        row(parked, "partial", 2, 999)}));
}

TEST(HoldList, DeadLinkStampsOfLibrariesAndJournaledRoots) {
  TempDir t;
  const std::string lib = t / "Lib";
  folder_at(lib + "/_dead-links/s1", 10);
  folder_at(lib + "/_dead-links/s2", 20);
  // No schedule names /Other: a done relocation into its "_dead-links" makes it a root.
  const std::string other = t / "Other";
  // The destination is two levels below the stamp "S", but the entry is "S" itself, with the 3
  // bytes of the file under it.
  write_file(other + "/_dead-links/S/a/b", "xyz");
  folder_at(other + "/_dead-links/S", 30);
  const std::vector<JournalLine> lines = {
      line("pln_d", 0, {Mode::Move, t / "x/b", other + "/_dead-links/S/a/b"}, Phase::Done)};
  // The library is passed twice, once with a trailing slash, and its stamps still appear once.
  // Times run 30, 20, 10 across both roots, so the order is not per root.
  EXPECT_EQ(
      rows(hold::list({}, lines, {lib, lib + "/"})),
      (std::vector<std::string>{row(other + "/_dead-links/S", "dead_links", 3, 30, "\"pln_d\""),
                                row(lib + "/_dead-links/s2", "dead_links", 0, 20),
                                row(lib + "/_dead-links/s1", "dead_links", 0, 10)}));
}

TEST(HoldList, OrderIsAreaThenNewestThenPath) {
  std::vector<hold::Entry> entries(5);
  entries[0] = {"/p", hold::Area::Partial, 0, 900, {}};
  entries[1] = {"/d/b-c", hold::Area::Duplicates, 0, 100, {}};
  entries[2] = {"/l", hold::Area::DeadLinks, 0, 300, {}};
  entries[3] = {"/d/b/c", hold::Area::Duplicates, 0, 100, {}};
  entries[4] = {"/d/n", hold::Area::Duplicates, 0, 200, {}};
  hold::sort_entries(entries);
  std::vector<std::string> paths;
  for (const auto& e : entries) paths.push_back(e.path.native());
  // The two folders with time 100 are ordered by path components: "b" comes before "b-c".
  // Comparing the whole strings byte by byte would reverse them, because "-" sorts before "/".
  EXPECT_EQ(paths, (std::vector<std::string>{"/d/n", "/d/b/c", "/d/b-c", "/l", "/p"}));
}

TEST(HoldList, AFolderNameThatIsNotUtf8IsLeftOut) {
  TempDir t;
  const std::string h = t / "Zelto Holding";
  // The byte 0xff cannot occur in UTF-8, so this name has no faithful JSON string; its neighbour
  // must still be listed.
  folder_at(h + "/duplicates/bad\xff", 5);
  folder_at(h + "/duplicates/good", 5);
  EXPECT_EQ(rows(hold::list({h}, {}, {})),
            (std::vector<std::string>{row(h + "/duplicates/good", "duplicates", 0, 5)}));
}

TEST(HoldList, EntriesOfAnEmptyDataFolderCreateTheJournalFolder) {
  TempDir t;
  // Points HOME at a folder that does not exist, which keeps the holding folders in the real home
  // out of the result.
  const ScopedEnv home("HOME", t / "nohome");
  AppState state(t / "data");
  auto entries = hold_entries(state);
  ASSERT_TRUE(entries) << entries.error().detail;
  EXPECT_TRUE(entries->empty());
  EXPECT_TRUE(fs::is_directory(t / "data/journal"));
  // A journal that is a folder cannot be read: the listing fails.
  fs::create_directories(t / "data/journal/journal.jsonl");
  auto failed = hold_entries(state);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, "err-generic");
}

}  // namespace
