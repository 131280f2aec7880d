/*
 * Checks how a file name and size map to a Kind, how kinds convert to and from numbers and names,
 * and how a Mix sums entries and bytes per kind. The table test compares kinds by name, which
 * relies on the names being distinct; the round trip in the next test checks that. The Mix tests
 * compare entries by position, since the order in which kinds first arrive is part of the result.
 */
#include "zelto_scan/kind.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zelto_scan::kind {
namespace {

struct KindCase {
  std::string name;
  std::uint64_t size;
  Kind want;
};

TEST(KindOf, Table) {
  // Sizes are 0 where they do not matter; the size-dependent rows sit on both sides of a limit, 1
  // MiB for ts and mts and 64 MiB for vhd, and the limit itself already counts as large. The name
  // with a non-ASCII extension is split into two literals because a hex escape takes in all hex
  // digits that follow, so the f would become part of it.
  const KindCase cases[] = {
      // special names win over extensions and fold ASCII case
      {"Thumbs.db", 0, Kind::info},
      {"THUMBS.DB", 0, Kind::info},
      {".DS_Store", 0, Kind::info},
      {"Desktop.ini", 0, Kind::info},
      {"ehthumbs.db", 0, Kind::info},
      {"EHTHUMBS.DB", 0, Kind::info},
      {"thumbs.db.bak", 0, Kind::other},
      {"x.ds_store", 0, Kind::other},
      {"my.db", 0, Kind::database},
      // leading dots
      {".bashrc", 0, Kind::other},
      {".env", 0, Kind::other},
      {".editorconfig", 0, Kind::other},
      {"app.env", 0, Kind::config},
      {"..hidden.txt", 0, Kind::text},
      {"...", 0, Kind::other},
      {"", 0, Kind::other},
      // last extension only, case folded
      {"backup.tar.gz", 0, Kind::archive},
      {"photo.JPG", 0, Kind::image},
      {"name.", 0, Kind::other},
      {"README", 0, Kind::other},
      // extension length limits
      {"x.editorconfig", 0, Kind::config},
      {"x.editorconfigx", 0, Kind::other},
      {"x.catproductxx", 0, Kind::other},
      {"x.catproduct", 0, Kind::cad},
      // non-ASCII
      {"r\xC3\xA9sum\xC3\xA9.pdf", 0, Kind::document},
      {"x.p\xC3\xA9"
       "f",
       0, Kind::other},
      {"bad\xFF.mp3", 0, Kind::audio},
      // size-dependent
      {"clip.ts", 1048575, Kind::code},
      {"clip.ts", 1048576, Kind::video},
      {"clip.MTS", 1048575, Kind::code},
      {"clip.mts", 1048576, Kind::video},
      {"disk.vhd", 67108863, Kind::code},
      {"disk.vhd", 67108864, Kind::vdisk},
      // one-letter extensions
      {"x.C", 0, Kind::code},
      {"x.R", 0, Kind::code},
      {"x.v", 0, Kind::code},
      {"x.Z", 0, Kind::archive},
      {"x.a", 0, Kind::other},
      {"x.b", 0, Kind::other},
      {"x.1", 0, Kind::other},
      {"x.y", 0, Kind::other},
      // one of each remaining kind, including oddly shaped extensions
      {"movie.mkv", 0, Kind::video},
      {"movie.srt", 0, Kind::subtitle},
      {"song.flac", 0, Kind::audio},
      {"list.m3u8", 0, Kind::playlist},
      {"img.webp", 0, Kind::image},
      {"img.cr3", 0, Kind::raw},
      {"doc.docx", 0, Kind::document},
      {"art.psd", 0, Kind::design},
      {"main.rs", 0, Kind::code},
      {"index.html", 0, Kind::web},
      {"game.exe", 0, Kind::exe},
      {"setup.msi", 0, Kind::installer},
      {"data.pak", 0, Kind::gamedata},
      {"part.x_t", 0, Kind::cad},
      {"mesh.blend", 0, Kind::model3d},
      {"font.woff2", 0, Kind::font},
      {"vm.qcow2", 0, Kind::vdisk},
      {"sum.sha256", 0, Kind::info},
      {"notes.md", 0, Kind::text},
      {"x.unknown", 0, Kind::other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name(of(c.name, c.size)), name(c.want)) << "name: " << c.name << " size " << c.size;
  }
}

TEST(KindNames, RoundTripAndExactMatch) {
  ASSERT_EQ(kKindNames.size(), 23u);
  for (std::uint32_t n = 0; n < kKindCount; ++n) {
    auto k = from_number(n);
    ASSERT_TRUE(k);
    EXPECT_EQ(number(*k), n);
    EXPECT_EQ(from_name(name(*k)), k);
  }
  EXPECT_EQ(name(Kind::model3d), "model3d");
  // With 23 kinds numbered from 0, vdisk is the last at 22 and 23 is the first number refused.
  EXPECT_EQ(number(Kind::vdisk), 22);
  EXPECT_FALSE(from_number(23));
  // Names match whole and by exact case, unlike the extensions above, which fold case.
  EXPECT_FALSE(from_name("Video"));
  EXPECT_FALSE(from_name("vide"));
}

TEST(Mix, AddKeepsFirstArrivalOrderAndSaturates) {
  Mix m;
  m.add(Kind::image, 5);
  m.add(Kind::video, 7);
  m.add(Kind::image, 1);
  ASSERT_EQ(m.size(), 2u);
  // A KindStat holds the kind, the entry count and the bytes: two images of 5 and 1 bytes give 2
  // and 6.
  EXPECT_EQ(m.entries()[0], (KindStat{Kind::image, 2, 6}));
  EXPECT_EQ(m.entries()[1], (KindStat{Kind::video, 1, 7}));

  const auto max32 = std::numeric_limits<std::uint32_t>::max();
  const auto max64 = std::numeric_limits<std::uint64_t>::max();
  // Starting from raw values puts the count at its maximum at once; add raises it by only one per
  // call. The raw order is count, kind number, bytes.
  const RawKindStat full[] = {{max32, number(Kind::audio), 10}};
  Mix s = Mix::from_raw(full);
  s.add(Kind::audio, 5);
  // The two sums saturate apart from each other: the count stays at its maximum while the bytes
  // still grow from 10 to 15.
  EXPECT_EQ(s.entries()[0], (KindStat{Kind::audio, max32, 15}));
  // 15 plus the maximum would wrap round to 14; the sum must stay at the maximum instead.
  s.add(Kind::audio, max64);
  EXPECT_EQ(s.entries()[0].bytes, max64);
}

TEST(Mix, FromRawDropsBadTriplesAndJoinsRepeats) {
  // The second triple goes because its count is 0, the third because 30 is no kind number. The
  // first and last both name kind 2, video, and join to 2 + 3 entries and 10 + 1 bytes.
  const RawKindStat raw[] = {{2, 2, 10}, {0, 4, 5}, {1, 30, 7}, {3, 2, 1}};
  Mix m = Mix::from_raw(raw);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m.entries()[0], (KindStat{Kind::video, 5, 11}));
}

TEST(Mix, MergeAppendsNewKindsAfterExisting) {
  Mix into;
  into.add(Kind::image, 1);
  Mix other;
  other.add(Kind::video, 2);
  other.add(Kind::image, 3);
  // The image entry keeps its first place although the other mix lists video first; only the new
  // kind goes to the end.
  into.merge(other);
  ASSERT_EQ(into.size(), 2u);
  EXPECT_EQ(into.entries()[0], (KindStat{Kind::image, 2, 4}));
  EXPECT_EQ(into.entries()[1], (KindStat{Kind::video, 1, 2}));
  EXPECT_EQ(other.size(), 2u);
}

}  // namespace
}  // namespace zelto_scan::kind
