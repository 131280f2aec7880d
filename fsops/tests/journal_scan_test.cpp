// scan_lines must see exactly the lines parse_lines keeps, with the same step, phase and
// time, and decode_line of each head must give the same line: hand-picked forms first,
// then many random mutations of real lines.
#include "zelto_fsops/journal_scan.hpp"

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace zelto_fsops;
using namespace zelto_fsops::journal;

// Owns its strings, so the heads can be compared after the scan has ended without relying on what
// the callback was handed.
struct Seen {
  std::string plan_id;
  std::uint64_t seq;
  Phase phase;
  std::uint64_t at;
  std::string text;
};

// Empty when both readers agree on `text`, else what differs.
std::string disagreement(std::string_view text) {
  const auto full = parse_lines(text);
  std::vector<Seen> heads;
  scan_lines(text, [&](const LineHead& h) {
    heads.push_back({std::string(h.plan_id), h.seq, h.phase, h.at, std::string(h.text)});
  });
  // The counts are compared first, which also makes indexing both lists with one i valid below.
  if (heads.size() != full.size()) {
    return "scan saw " + std::to_string(heads.size()) + " lines, parse kept " +
           std::to_string(full.size());
  }
  for (std::size_t i = 0; i < full.size(); ++i) {
    const auto& h = heads[i];
    const auto& f = full[i];
    if (h.plan_id != f.plan_id || h.seq != f.seq || h.phase != f.phase || h.at != f.at) {
      return "line " + std::to_string(i) + " has another head";
    }
    // Comparing the encoded forms covers the fields a head does not carry, such as the operation,
    // hold and made.
    auto again = decode_line(h.text);
    if (!again || encode(*again) != encode(f))
      return "line " + std::to_string(i) + " decodes otherwise";
  }
  return "";
}

// Both the hand-picked and the random tests start from these lines, which must all be valid. They
// cover three operations, four phases, optional members present and absent, non-ASCII paths and
// the largest 64-bit step number.
const std::vector<std::string> kPlain = {
    R"({"plan_id":"pln_18c4f1a9e20","seq":0,"op":{"op":"relocate","mode":"move","src":"/home/me/Games","dst":"/mnt/big/Games"},"phase":"begin","at":1700000000})",
    R"({"plan_id":"pln_18c4f1a9e20","seq":0,"op":{"op":"relocate","mode":"copy_verify","src":"/a/é b","dst":"/c/é b"},"phase":"done","hold":"/a/.zelto-hold/pln_1-0/é b","made":["/c","/a/.zelto-hold"],"at":1700000001})",
    R"({"plan_id":"pln_2_3","seq":3,"op":{"op":"rename","src":"/d/old.txt","new_name":"new.txt"},"phase":"undone","at":5})",
    R"({"plan_id":"p","seq":18446744073709551615,"op":{"op":"replace_with_link","src":"/x/copy","hold":"/x/.zelto-hold/copy","target":"/y/orig"},"phase":"aborted","shortcuts":[],"at":0})",
};

TEST(JournalScan, AgreesOnHandPickedForms) {
  const std::string& relocate = kPlain[0];
  // Replaces the first match only. The text must occur in the line: otherwise find returns npos
  // and replace throws.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = relocate;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // The list mixes lines to keep with lines to drop and does not say which is which; only
  // agreement is tested. The raw null case gives its length, 9, because a plain literal would be
  // cut at the null.
  const std::vector<std::string> lines = {
      kPlain[0],
      kPlain[1],
      kPlain[2],
      kPlain[3],
      "",
      "   ",
      "\r",
      "not json",
      "42",
      "[]",
      "{}",
      kPlain[0] + "\r",
      kPlain[0] + "\r\r",
      kPlain[0] + " x",
      kPlain[0] + "\t ",
      with("/home/me/Games", R"(/home/me/\"quoted\" \u00e9 \/ \\)"),
      with("/home/me/Games", R"(/bad/\ud800)"),
      with("/home/me/Games", R"(/nul/\u0000)"),
      with("/home/me/Games", "/raw/\xff"),
      with("/home/me/Games", std::string("/raw/\0nul", 9)),
      with(R"("seq":0)", R"("seq":-0)"),
      with(R"("seq":0)", R"("seq":0.0)"),
      with(R"("seq":0)", R"("seq":1e2)"),
      with(R"("seq":0)", R"("seq":-1)"),
      with(R"("seq":0)", R"("seq":18446744073709551616)"),
      with(R"("seq":0)", R"("seq":"0")"),
      with(R"("seq":0,)", R"("seq":0,"seq":1,)"),
      with(R"("seq":0,)", R"("extra":{"deep":[1,2]},"seq":0,)"),
      with(R"("seq":0,)", ""),
      with(R"(,"at":1700000000)", ""),
      with(R"("at":1700000000)", R"("at":null)"),
      with(R"("phase":"begin")", R"("phase":"started")"),
      with(R"("phase":"begin")", R"("phase":{"begin":null})"),
      with(R"("phase":"begin")", R"("phase":"begin","hold":null)"),
      with(R"("phase":"begin")", R"("phase":"begin","made":null)"),
      with(R"("phase":"begin")", R"("phase":"begin","made":[1])"),
      with(R"("phase":"begin")",
           R"("phase":"begin","shortcuts":[{"lnk":"/l","from":"/f","to":"/t"}])"),
      with(R"("phase":"begin")", R"("phase":"begin","shortcuts":[{"lnk":"/l"}])"),
      with(R"("mode":"move")", R"("mode":"teleport")"),
      with(R"("mode":"move",)", ""),
      with(R"("op":"relocate",)", R"("op":"relocate","op":"relocate",)"),
      with(R"("op":"relocate",)", R"("op":"rename",)"),
      with(R"("op":"relocate",)", R"("op":"shred",)"),
      with(R"("op":"relocate",)", ""),
      with(R"("dst":"/mnt/big/Games")", R"("dst":"/mnt/big/Games","new_name":"x")"),
      with(R"("dst":"/mnt/big/Games")", R"("dst":7)"),
      with(R"({"op":"relocate")", R"(["op","relocate")"),
      with(R"("plan_id":"pln_18c4f1a9e20")", R"("plan_id":5)"),
      "{\"plan_id\":\"p\",\"seq\":9,\"op\":{\"op\":\"ren",
  };
  for (const auto& line : lines) EXPECT_EQ(disagreement(line), "") << line;
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  // All forms in one text: a bad line must not swallow or shift the lines after it.
  EXPECT_EQ(disagreement(all), "");
  EXPECT_EQ(disagreement(all + kPlain[2]), "") << "a last line without its line end";
}

// Random edits of real lines: every outcome, valid or not, must be judged alike.
TEST(JournalScan, AgreesOnRandomEditsOfRealLines) {
  // The seed is fixed, so each run makes the same edits and a failure can be repeated.
  std::mt19937 rnd(20261231);
  // JSON punctuation, digits and whitespace make near-valid lines likely. The line feed can split
  // one line into two, and the last three bytes can leave broken UTF-8.
  const std::string alphabet = "\"\\{}[],:0123456789-+.eE \t\r\nnultrfasopbgid_/\xc3\xa9\xff";
  int valid = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string line = kPlain[rnd() % kPlain.size()];
    const int edits = 1 + static_cast<int>(rnd() % 3);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the length, which is valid for an insertion and means appending.
      // Replacing and erasing need an existing byte, hence their guards.
      const std::size_t at = rnd() % (line.size() + 1);
      switch (rnd() % 4) {
        case 0:
          if (at < line.size()) line[at] = alphabet[rnd() % alphabet.size()];
          break;
        case 1:
          line.insert(at, 1, alphabet[rnd() % alphabet.size()]);
          break;
        case 2:
          if (at < line.size()) line.erase(at, 1 + rnd() % 8);
          break;
        default: {
          // A slice of the line repeated: repeated members, nested values.
          const std::size_t from = rnd() % line.size();
          // Inserts 1 to 24 bytes; substr returns a separate string, so the line is not read while
          // it changes. Taking the remainder by its length is fine, as three edits remove at most
          // 24 bytes and the lines start much longer.
          line.insert(at, line.substr(from, 1 + rnd() % 24));
        }
      }
    }
    const std::string verdict = disagreement(line);
    ASSERT_EQ(verdict, "") << line;
    valid += !parse_lines(line).empty();
  }
  // Two readers that reject everything also agree, so without this bound the test could pass while
  // hardly comparing a decoded line.
  EXPECT_GT(valid, 1000) << "the edits should leave many lines valid";
}

// The file is read in pieces: lines that straddle two pieces, or are longer than one, and
// bad lines among them come out as Journal::lines() reads them.
TEST(JournalScan, ReadsTheFileAcrossPieces) {
  zelto_fsops::testing::TempDir dir;
  std::mt19937 rnd(7);
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    std::string line = kPlain[rnd() % kPlain.size()];
    if (i % 97 == 0) {  // a path longer than a piece
      line = kPlain[0];
      // Adds between 1000 and 150999 bytes to the source path, so the line breaks fall at shifting
      // positions within the pieces.
      line.insert(line.find("/Games"), std::string(1000 + rnd() % 150000, 'x'));
    }
    // Cutting at half the length loses the closing brace, so these lines must be dropped and
    // reading must resume at the next one.
    if (i % 31 == 0) line.erase(line.size() / 2);  // torn or broken
    text += line + (i % 13 == 0 ? "\r\n" : "\n");
  }
  text += kPlain[1];  // a last line without its line end
  zelto_fsops::testing::write_file(dir / "journal.jsonl", text);
  const Journal journal(dir / "journal.jsonl");
  const auto lines = journal.lines();
  ASSERT_TRUE(lines);
  std::vector<JournalLine> seen;
  // A failed ASSERT in the callback only ends that call, and the scan goes on. The line is then
  // missing from seen, which the size comparison below reports.
  ASSERT_TRUE(scan_journal(journal, [&](const LineHead& h) {
    auto line = decode_line(h.text);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->plan_id, h.plan_id);
    seen.push_back(std::move(*line));
  }));
  ASSERT_EQ(seen.size(), lines->size());
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(encode(seen[i]), encode((*lines)[i])) << i;
  // Of the 3000 lines, 97 are cut, for i = 0, 31, 62 and so on, and one is added at the end, which
  // leaves ample room above the bound.
  EXPECT_GT(seen.size(), 2500u);

  // A journal that does not exist yet reads as an empty one: success, with no callback. A path
  // that exists but cannot be read as a file must be an error instead.
  EXPECT_TRUE(scan_journal(Journal(dir / "missing.jsonl"), [](const LineHead&) { FAIL(); }));
  EXPECT_FALSE(scan_journal(Journal(dir.path()), [](const LineHead&) {})) << "a folder";
}

}  // namespace
