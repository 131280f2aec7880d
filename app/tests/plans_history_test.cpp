// The work history and the plan notes: plans and steps read back from a real journal file,
// the emptied-plans record and plan-notes.json joined in, and the notes store's writer.
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/commands.hpp"
#include "zelto_desktop_lib/plans/history.hpp"
#include "zelto_desktop_lib/plans/note_store.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_fsops/journal.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;
using zelto_fsops::journal::JournalLine;
using zelto_fsops::journal::Phase;

// Only describes a move. The files need not exist, since the tests write the operation to the
// journal and do not run it.
zelto_fsops::Op move_op(const std::string& name) {
  return zelto_fsops::Relocate{zelto_fsops::Mode::Move, "/src/" + name, "/dst/" + name};
}

// Gives each test its own data folder with an AppState on it. Tests write journal lines and JSON
// files there directly, then read them back through the same functions the commands use, so the
// files on disk are the only link between the two sides.
class History : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelto-history-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    // mkdtemp has filled in the X's of tmpl, so this is the real folder name.
    dir_ = tmpl;
    state_ = std::make_shared<AppState>(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Appends one line to the state's journal, the way the executor writes them.
  void line(const std::string& plan, std::uint64_t seq, Phase phase, std::uint64_t at,
            const std::string& name = "") {
    // The journal is opened anew for each line and let go on return, so a test can delete or
    // replace the folder afterwards.
    auto journal = zelto_fsops::journal::Journal::in_folder(dir_ / "journal");
    ASSERT_TRUE(journal);
    // Without a name the paths are made from plan and step, such as "/src/pln_2-0", so steps
    // differ in their paths as well.
    auto l = JournalLine::make(
        plan, seq, move_op(name.empty() ? plan + "-" + std::to_string(seq) : name), phase);
    // Replaces the time set by make, because the tests need chosen times for their order.
    l.at = at;
    ASSERT_TRUE(journal->append(l));
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Returns a marker on failure, so that a file that cannot be read is not mistaken for an empty
  // one.
  std::string read(const std::string& name) {
    auto t = zelto_base::file_read::whole(dir_ / name, 1 << 24);
    return t ? *t : "<missing>";
  }
  std::vector<plans::HistoryItem> items(std::size_t limit = 50) {
    // A failure is recorded with its detail and an empty list returned, so the test goes on to its
    // own checks without dereferencing an error.
    auto r = history_items(*state_, limit);
    EXPECT_TRUE(r) << r.error().detail;
    return r ? *r : std::vector<plans::HistoryItem>{};
  }
  // The pointer leads into the vector passed in, so that vector must stay alive and unchanged
  // while it is used. Null means that the plan is not listed.
  const plans::HistoryItem* find(const std::vector<plans::HistoryItem>& all,
                                 const std::string& id) {
    for (const auto& i : all) {
      if (i.plan_id == id) return &i;
    }
    return nullptr;
  }

  fs::path dir_;
  std::shared_ptr<AppState> state_;
};

TEST_F(History, FiftyOfFiftyOnePlansNewestFirstEqualTimesByIdDescending) {
  // Makes 51 plans. Numbers 0 to 48 finish at 1000 + i, while 49 and 50 share the time 2000 and
  // can be ordered only by identifier. The two-digit padding makes the order of the text equal to
  // that of the numbers.
  for (int i = 0; i <= 50; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "pln_a%02d", i);
    line(id, 0, Phase::Begin, 1000 + i);
    line(id, 0, Phase::Done, i >= 49 ? 2000 : 1000 + i);
  }
  // Newer than all of them, but only begun and rolled back.
  line("pln_zz", 0, Phase::Begin, 9000);
  line("pln_zz", 0, Phase::Aborted, 9001);

  const auto all = items();
  ASSERT_EQ(all.size(), 50u);
  EXPECT_EQ(all[0].plan_id, "pln_a50");
  EXPECT_EQ(all[1].plan_id, "pln_a49");
  EXPECT_EQ(all[2].plan_id, "pln_a48");
  EXPECT_EQ(all.back().plan_id, "pln_a01") << "the oldest is dropped after the order";
  // A plan with no finished step is not listed, and does not use up one of the 50 places either.
  EXPECT_EQ(find(all, "pln_zz"), nullptr);
  EXPECT_EQ(history_items(*state_, 20)->size(), 20u);
}

// A plan can be undone while at least one of its steps was last seen as done. pln_1 still has step
// 0, pln_2 has nothing left, and pln_3 was done again after its undo. The time of a plan is that
// of its latest line, undo included, which gives 102 for pln_1.
TEST_F(History, UndoFlagsEmptiedPlansAndNotes) {
  line("pln_1", 0, Phase::Done, 100, "a");
  line("pln_1", 1, Phase::Done, 101, "b");
  line("pln_1", 1, Phase::Undone, 102);
  line("pln_2", 0, Phase::Done, 200);
  line("pln_2", 0, Phase::Undone, 201);
  // Ran again under the same identifier after an undo: undo_plan would undo it again.
  line("pln_3", 0, Phase::Done, 300);
  line("pln_3", 0, Phase::Undone, 301);
  line("pln_3", 0, Phase::Done, 302);
  line("pln_4", 0, Phase::Done, 400);
  // One finished step among interrupted ones; its first line gives the operation.
  line("pln_5", 0, Phase::Begin, 500);
  line("pln_5", 1, Phase::Begin, 501, "first-seen");
  line("pln_5", 1, Phase::Done, 502, "second-seen");
  line("pln_5", 2, Phase::Begin, 503);
  // An undo long after the run moves the plan to the top.
  line("pln_6", 0, Phase::Done, 50);
  line("pln_6", 0, Phase::Undone, 9999);
  // pln_4 is finished and not undone, yet being listed here is enough to make can_undo false.
  write("emptied.json", R"(["pln_4"])");
  // The unknown key "extra" is ignored, so the notes stay readable. pln_9 has a note but no
  // journal line, and must not appear as a plan.
  write("plan-notes.json",
        R"({"pln_1":{"summary":"","client":"Claude Code","source":"mcp","extra":1},)"
        R"("pln_2":{"source":"mcp","summary":"tidy games"},"pln_9":{"source":"mcp"}})");

  const auto all = items();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0].plan_id, "pln_6");
  EXPECT_EQ(all[0].at, 9999u);
  // `ops` counts finished steps, whether undone later or not: pln_1 has 2 although one was undone,
  // and pln_5 has 1 because its steps 0 and 2 were only begun.
  struct Want {
    const char* id;
    std::uint64_t ops;
    bool can_undo;
    bool emptied;
  };
  for (const Want& w : {Want{"pln_1", 2, true, false}, Want{"pln_2", 1, false, false},
                        Want{"pln_3", 1, true, false}, Want{"pln_4", 1, false, true},
                        Want{"pln_5", 1, true, false}, Want{"pln_6", 1, false, false}}) {
    const auto* item = find(all, w.id);
    ASSERT_NE(item, nullptr) << w.id;
    EXPECT_EQ(item->ops, w.ops) << w.id;
    EXPECT_EQ(item->can_undo, w.can_undo) << w.id;
    EXPECT_EQ(item->emptied, w.emptied) << w.id;
  }

  zelto_base::record::Json j = *find(all, "pln_1");
  // Fixes the names and order of the keys the frontend receives. The empty summary in the note
  // comes out as null, just like a missing one.
  EXPECT_EQ(
      j.dump(),
      R"({"plan_id":"pln_1","at":102,"ops":2,"first":{"index":0,"kind":"relocate","mode":"move",)"
      R"("src":"/src/a","dst":"/dst/a","bytes":0},"can_undo":true,"emptied":false,)"
      R"("source":"mcp","client":"Claude Code","summary":null})");
  j = *find(all, "pln_2");
  EXPECT_EQ(j["client"], nullptr);
  EXPECT_EQ(j["summary"], "tidy games");
  // A plan without a note has null in all three fields.
  j = *find(all, "pln_3");
  EXPECT_EQ(j["source"], nullptr);
  EXPECT_EQ(j["client"], nullptr);
  EXPECT_EQ(j["summary"], nullptr);
  // The plan's operation comes from the step's first line, here Begin. In history_ops it is the
  // first Done line that counts.
  EXPECT_EQ(find(all, "pln_5")->first.src, "/src/first-seen");
}

// The lines are out of order on purpose: the rows must come back sorted by step, not in journal
// order. Step 4 was only begun and gives no row, the second Done of step 1 adds none, and step 1
// of pln_y must not be mixed in.
TEST_F(History, StepsOfOnePlanBySeqWithTheirUndoneMark) {
  line("pln_x", 3, Phase::Done, 10, "three");
  line("pln_x", 1, Phase::Done, 11, "one");
  line("pln_y", 1, Phase::Done, 12, "other plan");
  line("pln_x", 2, Phase::Done, 13, "two");
  line("pln_x", 2, Phase::Undone, 14, "two");
  line("pln_x", 1, Phase::Done, 15, "one again");
  line("pln_x", 4, Phase::Begin, 16);

  auto rows = history_ops(*state_, "pln_x");
  ASSERT_TRUE(rows);
  std::vector<std::uint64_t> seqs;
  for (const auto& r : *rows) seqs.push_back(r.seq);
  EXPECT_EQ(seqs, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_FALSE((*rows)[0].undone);
  EXPECT_TRUE((*rows)[1].undone);
  EXPECT_FALSE((*rows)[2].undone);
  EXPECT_EQ((*rows)[0].op.src, "/src/one") << "the first done line of a step gives the row";
  zelto_base::record::Json j = (*rows)[2];
  // The operation's index repeats the step number of the journal, not the position of the row.
  EXPECT_EQ(j.dump(),
            R"({"seq":3,"op":{"index":3,"kind":"relocate","mode":"move","src":"/src/three",)"
            R"("dst":"/dst/three","bytes":0},"undone":false})");
  // An unknown plan is an empty list, not an error.
  EXPECT_TRUE(history_ops(*state_, "pln_unknown")->empty());
  EXPECT_TRUE(history_ops(*state_, "pln_")->empty()) << "a prefix is another plan";
}

// Tells "nothing recorded yet" from "cannot be read". With no journal, both readers succeed with
// an empty result and the folder gets created; a journal that cannot be opened must be reported,
// or it would look like an empty history.
TEST_F(History, MissingJournalIsEmptyAndAnUnreachableOneFails) {
  EXPECT_TRUE(items().empty());
  EXPECT_TRUE(history_ops(*state_, "pln_1")->empty());
  EXPECT_TRUE(fs::is_directory(dir_ / "journal"));

  fs::remove_all(dir_ / "journal");
  // A plain file of that name keeps the journal folder from being created.
  write("journal", "a file where the folder belongs");
  auto failed = history_items(*state_, 50);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, "err-generic");
  EXPECT_FALSE(failed.error().detail.empty());
  EXPECT_FALSE(history_ops(*state_, "pln_1"));

  // A folder in the journal file's place cannot be read either.
  fs::remove(dir_ / "journal");
  // Now the folder is fine, but journal.jsonl is itself a folder, so opening or reading it is what
  // fails.
  fs::create_directories(dir_ / "journal" / "journal.jsonl");
  EXPECT_FALSE(history_items(*state_, 50));
}

// ---- commands ---------------------------------------------------------------------------

TEST_F(History, CommandsAnswerThroughTheTable) {
  line("pln_c", 0, Phase::Done, 7, "c");
  auto app = std::make_shared<AppHandle>();
  // The commands look up their state in the registry, so it has to be there before the first
  // dispatch.
  app->registry.manage(state_);
  Dispatcher dispatcher(build_command_table(), app, std::make_shared<Runtime>(1, 1));
  // Sends one command and waits for its answer. The reply sets a promise on this stack frame, and
  // waiting on the future keeps the frame alive until the answer has arrived.
  auto call = [&](const std::string& name, const std::string& args) {
    std::promise<Answer> done;
    auto reply = std::make_shared<ReplyChannel>([&](Answer a) { done.set_value(std::move(a)); });
    dispatcher.dispatch(CommandCall{name, *zelto_base::json::parse(args), reply});
    return done.get_future().get();
  };
  const Answer list = call("history", "{}");
  ASSERT_TRUE(list.ok());
  // Compares only the first 34 characters, up to the number of steps; the full form of an item is
  // checked in the test of the undo flags.
  EXPECT_EQ(list.text.substr(0, 34), R"([{"plan_id":"pln_c","at":7,"ops":1)");
  const Answer steps = call("history_ops", R"({"planId":"pln_c"})");
  ASSERT_TRUE(steps.ok());
  EXPECT_EQ(steps.text.substr(0, 10), R"([{"seq":0,)");
  EXPECT_EQ(call("history_ops", R"({"planId":"nope"})").text, "[]");
  // Without planId the command fails, whereas an unknown plan is answered with an empty list.
  EXPECT_FALSE(call("history_ops", "{}").ok());
}

// ---- plan notes -------------------------------------------------------------------------

TEST_F(History, NotesAreWrittenInTheirFormAndReadBack) {
  // pln_b is recorded first but written second, because the store is ordered by plan identifier.
  ASSERT_TRUE(plans::record_note(*state_, "pln_b", {"mcp", std::nullopt, "move \"games\""}));
  ASSERT_TRUE(plans::record_note(*state_, "pln_a", {"mcp", "Cursor", ""}));
  // The layout is fixed to the byte: two spaces per level and no line break at the end. A missing
  // client is written as null, and an empty summary stays an empty string.
  EXPECT_EQ(read("plan-notes.json"),
            "{\n"
            "  \"pln_a\": {\n"
            "    \"source\": \"mcp\",\n"
            "    \"client\": \"Cursor\",\n"
            "    \"summary\": \"\"\n"
            "  },\n"
            "  \"pln_b\": {\n"
            "    \"source\": \"mcp\",\n"
            "    \"client\": null,\n"
            "    \"summary\": \"move \\\"games\\\"\"\n"
            "  }\n"
            "}");
  // Only the owner may read or write the notes.
  EXPECT_EQ(fs::status(dir_ / "plan-notes.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const auto notes = plans::load_notes(dir_);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes.at("pln_a").client, "Cursor");
  EXPECT_EQ(notes.at("pln_b").client, std::nullopt);
  // A second note of the same plan replaces the first.
  ASSERT_TRUE(plans::record_note(*state_, "pln_a", {"mcp", "Zed", "again"}));
  EXPECT_EQ(plans::load_notes(dir_).at("pln_a").summary, "again");
}

// The notes are read all or nothing: one entry that breaks a rule empties the whole result.
// `source` must be a string; `summary` may be left out but not be null, while a null client is
// what the writer itself produces. A repeated key, text after the object and an empty file count
// as unreadable too.
TEST_F(History, OneBadEntryHidesEveryNote) {
  for (const char* text : {
           R"({"pln_a":{"source":"mcp"},"pln_b":{"client":"x"}})",   // no source
           R"({"pln_a":{"source":"mcp"},"pln_b":{"source":null}})",  // null source
           R"({"pln_a":{"source":"mcp"},"pln_b":{"source":"mcp","summary":null}})",
           R"({"pln_a":{"source":"mcp","source":"mcp"}})",  // key twice
           R"({"pln_a":{"source":"mcp"}} x)",               // trailing
           R"([{"source":"mcp"}])",                         // not an object
           "",
       }) {
    write("plan-notes.json", text);
    EXPECT_TRUE(plans::load_notes(dir_).empty()) << text;
  }
  // An empty source is accepted, since it only has to be a string, and a summary that is left out
  // reads as empty.
  write("plan-notes.json", " {\"pln_a\":{\"source\":\"\"}}\n\t");
  ASSERT_EQ(plans::load_notes(dir_).size(), 1u) << "white space around the object is fine";
  EXPECT_EQ(plans::load_notes(dir_).at("pln_a").summary, "");

  // A FIFO in the store's place reads as unreadable at once instead of waiting for a writer.
  fs::remove(dir_ / "plan-notes.json");
  // Opening a FIFO for reading blocks by default until a writer comes, so a plain open would hang
  // the test here.
  ASSERT_EQ(::mkfifo((dir_ / "plan-notes.json").c_str(), 0600), 0);
  EXPECT_TRUE(plans::load_notes(dir_).empty());
}

// A store that cannot be read counts as empty, so writing the new note straight over it would
// destroy what it held. The old bytes go to ".bad" first, and the new store starts with pln_b
// alone.
TEST_F(History, AnUnreadableStoreIsKeptAsideBeforeItIsReplaced) {
  write("plan-notes.json", R"({"pln_a":{"client":"lost source"}})");
  ASSERT_TRUE(plans::record_note(*state_, "pln_b", {"mcp", "c", "s"}));
  EXPECT_EQ(read("plan-notes.json.bad"), R"({"pln_a":{"client":"lost source"}})");
  const auto notes = plans::load_notes(dir_);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes.contains("pln_b"));
}

// The store keeps 500 notes. It starts full with pln_0100 to pln_0599; pln_9999 makes 501, and
// pln_0100 has to go. The choice is by the text of the identifier, not by age, which is why the
// numbers are padded to four digits.
TEST_F(History, TheFiveHundredAndFirstNoteDropsTheSmallestId) {
  plans::Notes full;
  for (int i = 0; i < 500; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "pln_%04d", i + 100);
    full[id] = {"mcp", std::nullopt, ""};
  }
  // Writes the full store in one go with the store's own writer, instead of 500 calls that would
  // each rewrite the file.
  write("plan-notes.json", plans::notes_text(full));
  EXPECT_EQ(plans::load_notes(dir_).size(), 500u);
  ASSERT_TRUE(plans::record_note(*state_, "pln_9999", {"mcp", std::nullopt, ""}));
  const auto notes = plans::load_notes(dir_);
  EXPECT_EQ(notes.size(), 500u);
  EXPECT_FALSE(notes.contains("pln_0100"));
  EXPECT_TRUE(notes.contains("pln_0101"));
  EXPECT_TRUE(notes.contains("pln_9999"));
}

// Recording a note means reading the whole store, changing it and writing it back, so two writers
// that overlapped would lose one of their notes. 8 threads with 15 identifiers each make 120
// different notes, well below the limit of 500, so a missing one cannot be blamed on that limit.
TEST_F(History, WritersAtOnceLoseNoNote) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 15; ++i) {
        (void)plans::record_note(*state_, "pln_" + std::to_string(t) + "_" + std::to_string(i),
                                 {"mcp", std::nullopt, ""});
      }
    });
  }
  // The threads use the fixture through `this`, and the count is final only when all have ended.
  for (auto& w : writers) w.join();
  EXPECT_EQ(plans::load_notes(dir_).size(), 120u);
}

}  // namespace
