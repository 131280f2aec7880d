/*
 * Pins down the append-only journal of plan steps, from the exact text of one line to the
 * behaviour of the file on disk. Steps are built in memory with JournalLine::make and encoded or
 * appended, then read back through parse_lines, which drops what it cannot read instead of
 * failing. The undo rule is tested on a plain vector of lines, without a file. Tests that touch
 * the disk work below their own TempDir, which must outlive the Journal that points into it.
 */
#include "zelto_fsops/journal.hpp"

#include "temp_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

namespace {

using namespace zelto_fsops;
using namespace zelto_fsops::journal;
using zelto_fsops::testing::read_file;
using zelto_fsops::testing::TempDir;
using zelto_fsops::testing::write_file;

// The step is recorded but not run here, so its path need not exist.
Op rename_op(const std::string& src = "/d/a") {
  return Rename{src, "b"};
}

std::vector<std::uint64_t> seqs(const std::vector<JournalLine>& lines) {
  std::vector<std::uint64_t> out;
  for (const auto& l : lines) out.push_back(l.seq);
  return out;
}

// The tail lands between "phase" and "at", so it must bring its own leading comma. That allows an
// extra key, a null or a repeated key while the line stays otherwise complete.
std::string line_text(std::uint64_t seq, const std::string& tail = "") {
  return R"({"plan_id":"p","seq":)" + std::to_string(seq) +
         R"(,"op":{"op":"rename","src":"/a","new_name":"b"},"phase":"done")" + tail + R"(,"at":5})";
}

TEST(Journal, LineFormatIsExact) {
  auto line =
      JournalLine::make("pln_1", 0, Relocate{Mode::CopyVerify, "/src/é film.mkv", "/dst/x\ty\x01"},
                        Phase::Done, Path("/src/.zelto-hold/pln_1-0/é film.mkv"));
  line.made = {"/dst", "/src/.zelto-hold", "/src/.zelto-hold/pln_1-0"};
  line.at = 1700000000;
  EXPECT_EQ(encode(line).value(),
            "{\"plan_id\":\"pln_1\",\"seq\":0,\"op\":{\"op\":\"relocate\",\"mode\":\"copy_verify\","
            "\"src\":\"/src/é film.mkv\",\"dst\":\"/dst/x\\ty\\u0001\"},\"phase\":\"done\","
            "\"hold\":\"/src/.zelto-hold/pln_1-0/é film.mkv\",\"made\":[\"/dst\",\"/src/"
            ".zelto-hold\",\"/src/.zelto-hold/pln_1-0\"],\"at\":1700000000}");
  // Without a hold or made folders those keys are left out altogether, whereas an "at" of 0 is
  // still written.
  auto bare = JournalLine::make("p", 7, rename_op(), Phase::Begin);
  bare.at = 0;
  bare.shortcuts = {{"/l", "/f", "/t"}};
  EXPECT_EQ(encode(bare).value(),
            R"({"plan_id":"p","seq":7,"op":{"op":"rename","src":"/d/a","new_name":"b"},)"
            R"("phase":"begin","shortcuts":[{"lnk":"/l","from":"/f","to":"/t"}],"at":0})");
  EXPECT_GT(JournalLine::make("p", 0, rename_op(), Phase::Begin).at, 1600000000u);
}

// Each bad line is skipped on its own; what follows it still counts.
TEST(Journal, ReadsExactlyTheValidLines) {
  const std::string text =
      "\n"
      "   \n"
      "not json\n"
      "42\n" +
      line_text(1) + "\n" +                     // kept
      line_text(2, R"(,"made":null)") + "\n" +  //
      R"({"plan_id":"p","seq":1.5,"op":{"op":"rename","src":"/a","new_name":"b"},"phase":"done","at":5})"
      "\n" +
      R"({"plan_id":"p","seq":-1,"op":{"op":"rename","src":"/a","new_name":"b"},"phase":"done","at":5})"
      "\n" +
      R"({"plan_id":"p","seq":3,"op":{"op":"rename","src":"/a","new_name":"b"},"phase":"done"})"
      "\n" +
      line_text(4, R"(,"phase":"done")") + "\n" +             // repeated key
      line_text(5, R"(,"hold":null,"extra":[1])") + "\r\n" +  // kept
      line_text(6) + " x\n" +                                 // trailing text
      line_text(7, ",\"hold\":\"/h\xff\"") + "\n" +           // not UTF-8
      line_text(8) + "\n" +                                   // kept
      "{\"plan_id\":\"p\",\"seq\":9,\"op\":{\"op\":\"ren";    // torn
  const auto lines = parse_lines(text);
  EXPECT_EQ(seqs(lines), (std::vector<std::uint64_t>{1, 5, 8}));
  EXPECT_FALSE(lines[1].hold.has_value());
  // A complete last line without its "\n" counts.
  EXPECT_EQ(seqs(parse_lines(line_text(1) + "\n" + line_text(2))),
            (std::vector<std::uint64_t>{1, 2}));
}

TEST(Journal, FileLifecycle) {
  TempDir t;
  auto j = Journal::in_folder(t / "data/journal");
  ASSERT_TRUE(j);
  struct stat st {};
  ASSERT_EQ(::stat((t / "data/journal").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A journal whose file does not exist yet reads as empty, not as an error.
  EXPECT_TRUE(j->lines().value().empty());
  EXPECT_TRUE(j->undoable("p").value().empty());
  ASSERT_TRUE(j->append(JournalLine::make("p", 0, rename_op(), Phase::Begin)));
  ASSERT_EQ(::stat(j->file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(j->lines().value().size(), 1u);

  // A crash tore the last line: the next append starts on a line of its own.
  const std::string before = read_file(j->file());
  { std::ofstream(j->file(), std::ios::app) << R"({"plan_id":"p","seq":1,"op)"; }
  // The torn fragment stays in the file as a line that parsing skips, so 0 and 2 are read back.
  // Appending straight after it would have spoiled step 2 as well.
  ASSERT_TRUE(j->append(JournalLine::make("p", 2, rename_op(), Phase::Done)));
  EXPECT_EQ(seqs(j->lines().value()), (std::vector<std::uint64_t>{0, 2}));
  EXPECT_TRUE(read_file(j->file()).ends_with("}\n"));

  // A path that is not UTF-8 cannot be written, and nothing is.
  const std::string now = read_file(j->file());
  auto bad = j->append(JournalLine::make("p", 3, rename_op("/d/\xff"), Phase::Begin));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, kInvalidUtf8Path);
  EXPECT_EQ(read_file(j->file()), now);

  // The journal's folder must exist; only the file is made.
  EXPECT_FALSE(Journal(t / "none/journal.jsonl")
                   .append(JournalLine::make("p", 0, rename_op(), Phase::Begin)));
  // A folder standing where the file should be is an error, not an empty journal.
  std::filesystem::create_directories(t / "dirjournal");
  EXPECT_FALSE(Journal(t / "dirjournal").lines());
}

TEST(Journal, UndoableStepsAreTheLastDoneLines) {
  auto line = [](const std::string& plan, std::uint64_t seq, Phase p) {
    return JournalLine::make(plan, seq, rename_op("/s" + std::to_string(seq)), p);
  };
  // The last line of a step decides. Step 0 was undone but finished again, so it counts; 3 only
  // began and 4 was aborted, so they do not. Plan "A" is not plan "a". The steps last finished in
  // the order 2, 1, 0 and come back as 0, 1, 2.
  std::vector<JournalLine> lines = {
      line("a", 0, Phase::Begin), line("a", 0, Phase::Done), line("a", 0, Phase::Undone),
      line("a", 2, Phase::Begin), line("a", 2, Phase::Done), line("b", 1, Phase::Done),
      line("a", 1, Phase::Begin), line("a", 1, Phase::Done), line("a", 3, Phase::Begin),
      line("a", 4, Phase::Begin), line("a", 4, Phase::Aborted),
      // The plan run again: step 0 finished anew.
      line("a", 0, Phase::Begin), line("a", 0, Phase::Done), line("A", 5, Phase::Done)};
  // Index 4 is the "done" line of step 2, whose hold must come through to the undo.
  lines[4].hold = Path("/held");
  EXPECT_EQ(seqs(undoable_of(lines, "a")), (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(undoable_of(lines, "a")[2].hold, Path("/held"));
  EXPECT_EQ(seqs(undoable_of(lines, "b")), (std::vector<std::uint64_t>{1}));
}

TEST(Journal, ConcurrentAppendsKeepWholeLines) {
  TempDir t;
  const Journal j(t / "journal.jsonl");
  std::vector<std::thread> threads;
  for (int w = 0; w < 6; ++w) {
    // The worker number is captured by value because the loop changes it; the journal can go by
    // reference because the threads are joined before it is destroyed.
    threads.emplace_back([&j, w] {
      for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(j.append(JournalLine::make("p" + std::to_string(w), i,
                                               rename_op(std::string(200, 'x')), Phase::Done)));
      }
    });
  }
  for (auto& th : threads) th.join();
  // Six workers with 40 lines make 240. Lines run together would be dropped by the parser and
  // lower the count.
  EXPECT_EQ(j.lines().value().size(), 240u);
}

}  // namespace
