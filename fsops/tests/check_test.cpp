/*
 * Exercises the checks made before a list of operations runs, along with the helpers for protected
 * paths, cloud folders, free room and tree size. Each test builds a small tree in a TempDir,
 * passes operations to check_ops and compares the issues, flattened to text by rows(), with an
 * exact list. Order, duplicates and the spelling of each path therefore count as much as the kind
 * of issue. Most tests are tables of cases run by one loop, with the case printed on failure.
 */
#include "zelto_fsops/check/check.hpp"

#include "temp_dir.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace zelto_fsops;
using namespace zelto_fsops::check;
using zelto_fsops::testing::TempDir;
using zelto_fsops::testing::write_file;
namespace fs = std::filesystem;

// "index kind path" per issue, in the order given.
std::vector<std::string> rows(const std::vector<Issue>& issues) {
  std::vector<std::string> out;
  for (const auto& i : issues) {
    out.push_back(std::to_string(i.op_index) + " " + std::string(issue_kind_name(i.kind)) + " " +
                  i.path.native());
  }
  return out;
}

// Issues are grouped by operation index, and within one operation the order is fixed too: missing
// sources come first, then name or destination trouble, then protected paths.
TEST(Check, IssuesComeByOperationInTestOrder) {
  TempDir t;
  write_file(t / "here", "x");
  write_file(t / "taken", "y");
  // A dangling link is still an item of its own, so operation 2 below reports only the taken
  // destination and no missing source.
  fs::create_symlink(t / "nowhere", t / "dangling");
  const std::string d = t.path().native();
  const std::vector<Op> ops = {
      Rename{t / "missing", "a:b"},
      Relocate{Mode::Move, t / "here/below", "/etc/x"},  // a file on the way: unreadable
      Relocate{Mode::CopyVerify, t / "dangling", t / "taken"},
      Relocate{Mode::MoveAndLink, t / "Dropbox/x", t / "out"},
      Relocate{Mode::Move, t / "Dropbox/here", t / "out2"},
      ReplaceWithLink{t / "gone", t / "taken", "/usr/missing"},
  };
  // An invalid name is reported at the source path, not at the name. Operation 5 has two sources,
  // the item to replace and the link's target, and each is reported missing; the target under /usr
  // is then reported once more as protected.
  EXPECT_EQ(rows(check_ops(ops)),
            (std::vector<std::string>{
                "0 source_missing " + d + "/missing",
                "0 invalid_name " + d + "/missing",
                "1 source_missing " + d + "/here/below",
                "1 protected_path /etc/x",
                "2 destination_exists " + d + "/taken",
                "3 source_missing " + d + "/Dropbox/x",
                "3 cloud_synced " + d + "/Dropbox/x",
                "4 source_missing " + d + "/Dropbox/here",  // a plain move leaves no link
                "5 source_missing " + d + "/gone",
                "5 source_missing /usr/missing",
                "5 destination_exists " + d + "/taken",
                "5 protected_path /usr/missing",
            }));
  EXPECT_TRUE(check_ops({}).empty());
}

TEST(Check, RenameNames) {
  TempDir t;
  write_file(t / "a.txt", "x");
  write_file(t / "b.txt", "y");
  // The length given for the last entry keeps the NUL inside the string; without it the name would
  // end at "a" and be valid. The 256-character name is one past the limit, and the 255-character
  // one below must pass.
  const std::vector<std::string> bad = {"",
                                        ".",
                                        "..",
                                        "a/b",
                                        "a\\b",
                                        "a:b",
                                        "a*",
                                        "a?",
                                        "\"",
                                        "<a",
                                        "a>",
                                        "a|b",
                                        std::string(256, 'n'),
                                        std::string("a\0b", 3)};
  for (const auto& name : bad) {
    EXPECT_EQ(rows(check_ops({Rename{t / "a.txt", name}})),
              (std::vector<std::string>{"0 invalid_name " + (t / "a.txt").native()}))
        << name;
  }
  EXPECT_TRUE(check_ops({Rename{t / "a.txt", std::string(255, 'n')}}).empty());
  // Leading and trailing spaces and a final dot are accepted.
  EXPECT_TRUE(check_ops({Rename{t / "a.txt", " lead and trail. "}}).empty());
  // Renaming an item to the name it already has counts as a taken destination, reported at the
  // item itself.
  EXPECT_EQ(rows(check_ops({Rename{t / "a.txt", "a.txt"}})),
            (std::vector<std::string>{"0 destination_exists " + (t / "a.txt").native()}));
  EXPECT_EQ(rows(check_ops({Rename{t / "a.txt", "b.txt"}})),
            (std::vector<std::string>{"0 destination_exists " + (t / "b.txt").native()}));
  // The list holds the protected path and no missing source, so this relies on /etc/hostname
  // existing on the machine that runs the test.
  EXPECT_EQ(rows(check_ops({Rename{"/etc/hostname", "x"}})),
            (std::vector<std::string>{"0 protected_path /etc/hostname"}));
}

TEST(Check, ProtectedAsWrittenAndWhereLinksLead) {
  TempDir t;
  fs::create_symlink("/etc", t / "etc-link");
  fs::create_directories(t / "data/journal");
  fs::create_symlink(t / "data", t / "data-link");
  // The first member lists the data folders to protect; the second, unused here, is the folder
  // that destinations must stay in.
  const Options opts{{t / "data"}, {}};
  struct Case {
    std::string path;
    bool want;
  };
  // Matching goes by whole names: "/usr//lib/x" is protected and "/usrx" is not, and "datax" is no
  // part of "data". Dots are resolved first, so "/tmp/../etc/x" counts as /etc/x. A link on the
  // way is followed even when the last name does not exist, as with etc-link/new-file. A relative
  // path is never matched against the system folders here.
  const std::vector<Case> cases = {
      {"/", true},
      {"//", true},
      {"/etc", true},
      {"/etc/passwd", true},
      {"/usr//lib/x", true},
      {"/lib64/x", true},
      {"/libexec", true},
      {"/var/tmp/x", true},
      {"/boot", true},
      {"/root/x", true},
      {"/proc/1", true},
      {"/tmp/../etc/x", true},
      {(t / "etc-link").native(), true},
      {(t / "etc-link/new-file").native(), true},
      {(t / "etc-link/../x").native(), false},  // the rest of the path is taken lexically
      {(t / "data").native(), true},
      {(t / "data/journal/journal.jsonl").native(), true},
      {(t / "data-link/x").native(), true},
      {"/usrx", false},
      {"/home/me/Library/x", false},
      {"/tmp/x", false},
      {(t / "datax").native(), false},
      {"relative/x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_protected(c.path, opts), c.want) << c.path;
  EXPECT_FALSE(is_protected(t / "data/x"));  // without the option the data folder is plain
}

TEST(Check, DestinationAtOrInsideItsSource) {
  TempDir t;
  fs::create_directories(t / "T/sub");
  write_file(t / "T/sub/f", "x");
  write_file(t / "readme", "r");
  fs::create_symlink(t / "T", t / "to-T");
  const std::string d = t.path().native();
  struct Case {
    Op op;
    std::vector<std::string> want;
  };
  // Both sides are compared by where they lead, and folders that do not exist yet, such as T/new,
  // still count as inside T. Moving T onto itself gives two issues, taken and inside. In the last
  // case the source is the link to-T itself, not the folder behind it, so placing it inside T is
  // allowed.
  const std::vector<Case> cases = {
      {Relocate{Mode::CopyVerify, t / "T", t / "T/sub/T"},
       {"0 destination_inside_source " + d + "/T/sub/T"}},
      {Relocate{Mode::Move, t / "T", t / "T/sub/T"},
       {"0 destination_inside_source " + d + "/T/sub/T"}},
      {Relocate{Mode::CopyVerifyAndLink, t / "T", t / "T/new/T"},
       {"0 destination_inside_source " + d + "/T/new/T"}},
      {Relocate{Mode::Move, t / "T", t / "T"},
       {"0 destination_exists " + d + "/T", "0 destination_inside_source " + d + "/T"}},
      // Written through a link, the destination still lands inside the source.
      {Relocate{Mode::CopyVerify, t / "T", t / "to-T/sub/T"},
       {"0 destination_inside_source " + d + "/to-T/sub/T"}},
      {Relocate{Mode::Move, t / "to-T/sub", t / "T/sub/deeper/sub"},
       {"0 destination_inside_source " + d + "/T/sub/deeper/sub"}},
      // A file put below itself: "{name}/{name}" over a name without an extension.
      {Relocate{Mode::Move, t / "readme", t / "readme/readme"},
       {"0 destination_inside_source " + d + "/readme/readme"}},
      // A neighbour whose name merely starts alike, and the link moved as a link.
      {Relocate{Mode::Move, t / "T", t / "T2/T"}, {}},
      {Relocate{Mode::Move, t / "to-T", t / "T/link-to-T"}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rows(check_ops({c.op})), c.want) << op_tag(c.op) << " " << source(c.op).native();
  }
}

TEST(Check, NothingThatHoldsTheDataFolderMoves) {
  TempDir t;
  fs::create_directories(t / "P/inner/data");
  fs::create_directories(t / "P/other");
  fs::create_symlink(t / "P", t / "to-P");
  fs::create_symlink(t / "P/inner/data", t / "data-link");
  const Options opts{{t / "P/inner/data"}, {}};
  // The same data folder named through a link, to show that the option's own path is resolved
  // before the comparison.
  const Options through_link{{t / "data-link"}, {}};
  const std::string d = t.path().native();
  struct Case {
    Op op;
    const Options* options;
    std::vector<std::string> want;
  };
  // The data folder is P/inner/data, so moving, renaming or replacing P or P/inner would carry it
  // along. The issue repeats the source as written, including the trailing slash of "P/inner/" and
  // the link in "to-P/inner". In the ReplaceWithLink case Q is the link's target and does not
  // exist, which adds the missing source ahead of the protected path.
  const std::vector<Case> cases = {
      {Relocate{Mode::Move, t / "P", t / "Q"}, &opts, {"0 protected_path " + d + "/P"}},
      {Relocate{Mode::CopyVerify, t / "P/inner", t / "Q"},
       &opts,
       {"0 protected_path " + d + "/P/inner"}},
      {Relocate{Mode::MoveAndLink, t / "P/inner/", t / "Q"},
       &opts,
       {"0 protected_path " + d + "/P/inner/"}},
      {Rename{t / "P/inner", "outer"}, &opts, {"0 protected_path " + d + "/P/inner"}},
      {ReplaceWithLink{t / "P", t / "hold/P", t / "Q"},
       &opts,
       {"0 source_missing " + d + "/Q", "0 protected_path " + d + "/P"}},
      // Written through a link, on either side.
      {Relocate{Mode::Move, t / "to-P/inner", t / "Q"},
       &opts,
       {"0 protected_path " + d + "/to-P/inner"}},
      {Relocate{Mode::Move, t / "P", t / "Q"}, &through_link, {"0 protected_path " + d + "/P"}},
      // A sibling, the link itself and a link made to the folder move nothing of it.
      {Relocate{Mode::Move, t / "P/other", t / "Q"}, &opts, {}},
      {Relocate{Mode::Move, t / "to-P", t / "Q"}, &opts, {}},
      {Relocate{Mode::LinkOnly, t / "P", t / "Q"}, &opts, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rows(check_ops({c.op}, *c.options)), c.want)
        << op_tag(c.op) << " " << source(c.op).native();
  }
}

// Nothing is carried out between the steps: check_ops has to work out what each one would leave
// behind and judge the next against that, not against the disk alone.
TEST(Check, EachStepMeetsWhatTheStepsBeforeLeave) {
  TempDir t;
  fs::create_directories(t / "A");
  write_file(t / "x.txt", "x");
  write_file(t / "y.txt", "y");
  write_file(t / "a", "no extension");
  write_file(t / "a.txt", "t");
  const std::string d = t.path().native();
  struct Case {
    std::string name;
    std::vector<Op> ops;
    std::vector<std::string> want;
  };
  // In the first case step 0 turns A into B, so step 1 finds no A. CopyVerify takes the original
  // away from its place, so renaming x.txt afterwards fails, while c/A, made by CopyVerifyAndLink,
  // can be renamed. Where the file "a" blocks a needed folder, the issue names the blocking /a and
  // not the destination a/a.txt. Moving "a" to b/a first frees that name, and the same destination
  // then passes.
  const std::vector<Case> cases = {
      {"one folder renamed twice",
       {Rename{t / "A", "B"}, Rename{t / "A", "C"}},
       {"1 source_missing " + d + "/A"}},
      {"two items onto one destination",
       {Relocate{Mode::Move, t / "x.txt", t / "out/z.txt"},
        Relocate{Mode::CopyVerify, t / "y.txt", t / "out/z.txt"}},
       {"1 destination_exists " + d + "/out/z.txt"}},
      {"a rename onto a name an earlier step made",
       {Rename{t / "x.txt", "n.txt"}, Rename{t / "y.txt", "n.txt"}},
       {"1 destination_exists " + d + "/n.txt"}},
      {"what an earlier step brought is there",
       {Relocate{Mode::Move, t / "A", t / "new/A"}, Rename{t / "new/A", "A2"},
        Relocate{Mode::Move, t / "new/A2", t / "A"}},
       {}},
      {"a copied original is parked away; its link leads to the copy",
       {Relocate{Mode::CopyVerify, t / "x.txt", t / "c/x.txt"}, Rename{t / "x.txt", "x2.txt"},
        Relocate{Mode::CopyVerifyAndLink, t / "A", t / "c/A"}, Rename{t / "c/A", "B"}},
       {"1 source_missing " + d + "/x.txt"}},
      {"a file where a folder must be made",
       {Relocate{Mode::Move, t / "a.txt", t / "a/a.txt"}, Relocate{Mode::Move, t / "a", t / "a/a"}},
       {"0 destination_exists " + d + "/a", "1 destination_inside_source " + d + "/a/a"}},
      {"the file moved out of the way first",
       {Relocate{Mode::Move, t / "a", t / "b/a"}, Relocate{Mode::Move, t / "a.txt", t / "a/a.txt"}},
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(rows(check_ops(c.ops)), c.want) << c.name;
}

TEST(Check, DestinationsStayInTheirFolder) {
  TempDir t;
  fs::create_directories(t / "f/sl4");
  fs::create_directories(t / "outside4");
  write_file(t / "f/sl4/a.txt", "a");
  // This link sits inside f but leads out of it, so f/sl4/txt/a.txt looks contained as text and
  // really lands in outside4. sl4-link, made next, leads back into f and must stay allowed.
  fs::create_symlink(t / "outside4", t / "f/sl4/txt");
  fs::create_symlink(t / "f/sl4", t / "f/sl4-link");
  const std::string d = t.path().native();
  const Options inside_f{{}, t / "f"};
  struct Case {
    Op op;
    std::vector<std::string> want;
  };
  // The missing folder "deeper" does not hide the link above it, and ".." is resolved before the
  // comparison. The reported path is the destination as written, not the place it leads to.
  const std::vector<Case> cases = {
      {Relocate{Mode::Move, t / "f/sl4/a.txt", t / "f/sl4/txt/a.txt"},
       {"0 outside_folder " + d + "/f/sl4/txt/a.txt"}},
      {Relocate{Mode::Move, t / "f/sl4/a.txt", t / "f/sl4/txt/deeper/a.txt"},
       {"0 outside_folder " + d + "/f/sl4/txt/deeper/a.txt"}},
      {Relocate{Mode::Move, t / "f/sl4/a.txt", t / "f/../outside4/a.txt"},
       {"0 outside_folder " + d + "/f/../outside4/a.txt"}},
      {Rename{t / "f/sl4/a.txt", "b.txt"}, {}},
      {Relocate{Mode::Move, t / "f/sl4/a.txt", t / "f/sl4/doc/a.txt"}, {}},
      {Relocate{Mode::Move, t / "f/sl4/a.txt", t / "f/sl4-link/doc/a.txt"}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rows(check_ops({c.op}, inside_f)), c.want) << source(c.op).native();
  }
  // Without a folder to keep to, a link on the way is the user's own choice.
  EXPECT_TRUE(check_ops({Relocate{Mode::Move, t / "f/sl4/a.txt", t / "f/sl4/txt/a.txt"}}).empty());
}

// The word may be only part of a folder name, as in "Dropbox-old", and its case is ignored. Spaces
// do matter: "drop box" is not a match.
TEST(Check, CloudWordsAnyCase) {
  EXPECT_TRUE(is_cloud_synced("/home/me/Dropbox-old/x"));
  EXPECT_TRUE(is_cloud_synced("/home/me/Library/Mobile Documents/x"));
  EXPECT_TRUE(is_cloud_synced("/home/me/GOOGLE DRIVE"));
  EXPECT_TRUE(is_cloud_synced("/mnt/OneDrive"));
  EXPECT_FALSE(is_cloud_synced("/home/me/drop box"));
}

// The first argument is the free room, the second the size needed. 1000000 needs a tenth more,
// 1100000, so exactly that passes and one byte less fails.
TEST(Check, RoomNeedsATenthToSpare) {
  EXPECT_TRUE(enough_room(1100000, 1000000));
  EXPECT_FALSE(enough_room(1099999, 1000000));
  EXPECT_TRUE(enough_room(0, 0));
  // Near the top of the range the sum must not wrap. UINT64_MAX / 11 * 10 plus its tenth still
  // fits in 64 bits; UINT64_MAX plus a tenth does not and has to come out as too little room.
  EXPECT_TRUE(enough_room(UINT64_MAX, UINT64_MAX / 11 * 10));
  EXPECT_FALSE(enough_room(UINT64_MAX, UINT64_MAX));
}

TEST(TreeSize, CountsFilesNotLinks) {
  TempDir t;
  write_file(t / "big/f", std::string(5000, 'x'));
  write_file(t / "tree/a", std::string(10, 'a'));
  write_file(t / "tree/sub/b", std::string(20, 'b'));
  fs::create_directories(t / "tree/sub/empty");
  fs::create_symlink(t / "big", t / "tree/to-big");
  fs::create_symlink(t / "big/f", t / "tree/to-f");
  fs::create_hard_link(t / "tree/a", t / "tree/sub/a-again");
  // 10 for a, 20 for b and 10 again for the hard link. Following the two symbolic links would add
  // 5000 each and give 10040.
  EXPECT_EQ(tree_size(t / "tree"), 40u);  // the hard link counts again, the links nothing
  // A link given as the starting point is not followed either, and a missing path counts as 0
  // instead of failing.
  EXPECT_EQ(tree_size(t / "tree/to-big"), 0u);
  EXPECT_EQ(tree_size(t / "missing"), 0u);
  EXPECT_EQ(tree_size(t / "tree/sub/empty"), 0u);
  // A plain file as the starting point gives its own size.
  EXPECT_EQ(tree_size(t / "big/f"), 5000u);
}

}  // namespace
