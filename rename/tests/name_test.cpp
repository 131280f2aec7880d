/*
 * Runs two name parsers over tables of stems and compares the parts they pull out with expected
 * values. The first two tests share parse_name, one looking at title, year and resolution and the
 * other at the date, so IMG_20230512_143022 appears in both. The third does the same for
 * parse_track_name. The tables write an absent part as an empty string or zero, and the loops
 * flatten each result the same way before comparing.
 */
#include "zelto_rename/name.hpp"

#include <gtest/gtest.h>

namespace zelto_rename::name {
namespace {

TEST(ParseName, TitleYearAndResolution) {
  struct Case {
    const char* stem;
    const char* title;  // "" for none
    int year;           // 0 for none
    const char* res;    // "" for none
  };
  // A bracketed year wins over a number in the title, so "1917 (2019)" keeps 1917 as its title,
  // and a lone "2012" is a title with no year. A frame size is reduced to its height: 1920x1080
  // gives "1080p".
  const Case cases[] = {
      {"The.Matrix.1999.1080p.BluRay.x264-GROUP", "The Matrix", 1999, "1080p"},
      {"Movie.Name.2019.2160p.UHD", "Movie Name", 2019, "2160p"},
      {"Movie (2019) [1080p]", "Movie", 2019, "1080p"},
      {"1917 (2019)", "1917", 2019, ""},
      {"2012", "2012", 0, ""},
      {"Blade Runner 2049 (2017)", "Blade Runner 2049", 2017, ""},
      {"Vacation 2023-05-12 14.30.22", "Vacation", 0, ""},
      {"IMG_20230512_143022", "IMG", 0, ""},
      {"Report ver1.2 final", "Report", 0, ""},
      {"Final Cut", "Final Cut", 0, ""},
      {"Final Destination", "Final Destination", 0, ""},
      {"Show.s01e02.720p", "Show", 0, "720p"},
      {"[한글자막] Title", "Title", 0, ""},
      {"Mr. Smith Goes", "Mr. Smith Goes", 0, ""},
      {"Mr.Smith", "Mr Smith", 0, ""},
      {"Clip 1920x1080", "Clip", 0, "1080p"},
      {"Old.Film.576i", "Old Film", 0, "576i"},
      {"Doc (2)", "Doc", 0, ""},
      {"Essay 최종 (수정)", "Essay", 0, ""},
      {"- Title ~", "Title", 0, ""},
      {"...___", "", 0, ""},
      {"BluRay.x264.1080p", "", 0, "1080p"},
      // a date that is not one: the run is skipped and read as words
      {"Night 2023-13-40", "Night 2023-13-40", 0, ""},
      {"Trip 20230230", "Trip 20230230", 0, ""},
      {"Snap 20240229", "Snap", 0, ""},
  };
  for (const auto& c : cases) {
    const auto r = parse_name(c.stem);
    EXPECT_EQ(r.title.value_or(""), c.title) << c.stem;
    EXPECT_EQ(r.year.value_or(0), c.year) << c.stem;
    EXPECT_EQ(r.res.value_or(""), c.res) << c.stem;
  }
}

TEST(ParseName, TheCutDateAndItsTime) {
  struct Case {
    const char* stem;
    const char* date;  // "" for none
  };
  // Milliseconds are dropped: in 143022123 the first six digits make 14:30:22. The years 1899 and
  // 2100 both fall outside the accepted range.
  const Case cases[] = {
      {"IMG_20230512_143022", "2023-05-12T14:30:22"},
      {"Vacation 2023-05-12 14.30.22", "2023-05-12T14:30:22"},
      {"PXL_20230512_143022123", "2023-05-12T14:30:22"},
      {"shot 2023.05.12_143022", "2023-05-12T14:30:22"},
      {"20230512143022", "2023-05-12T14:30:22"},
      {"20230512246060", ""},                            // 14 digits with no valid time: nothing
      {"x 2023-05-12 25.00.00", "2023-05-12T00:00:00"},  // a bad time leaves the date
      {"x 2023-05.12", ""},                              // separators must match
      {"x 20230512", "2023-05-12T00:00:00"},
      {"x 1899-01-01", ""},
      {"x 2100-01-01", ""},
  };
  for (const auto& c : cases) {
    const auto r = parse_name(c.stem);
    // text() writes a time even when the stem held a date alone, which is why such rows expect
    // midnight.
    EXPECT_EQ(r.date ? r.date->text() : "", c.date) << c.stem;
  }
}

TEST(ParseTrackName, TrackArtistAndSong) {
  struct Case {
    const char* stem;
    int track;  // 0 for none
    const char* artist;
    const char* song;
  };
  // A track number needs a separator or a leading zero: "1.Intro" and "01 Song" have one, "5 Song"
  // does not. Three or four digits are too many, and a bare "07" stays the song.
  const Case cases[] = {
      {"03. Artist - Song", 3, "Artist", "Song"},
      {"01 - Artist - Song", 1, "Artist", "Song"},
      {"Artist_-_Song", 0, "Artist", "Song"},
      {"07", 0, "", "07"},
      {"5 Song", 0, "", "5 Song"},
      {"01 Song", 1, "", "Song"},
      {"001 Song", 0, "", "001 Song"},
      {"12-Intro", 12, "", "Intro"},
      {"1.Intro", 1, "", "Intro"},
      {"1234. Song", 0, "", "1234. Song"},
      {"  Just a Song  ", 0, "", "Just a Song"},
      {"A - ", 0, "", "A -"},
      {"", 0, "", ""},
  };
  for (const auto& c : cases) {
    const auto r = parse_track_name(c.stem);
    // The table holds a plain int, so the cast keeps both sides of the comparison unsigned.
    EXPECT_EQ(r.track.value_or(0), static_cast<std::uint32_t>(c.track)) << c.stem;
    EXPECT_EQ(r.artist.value_or(""), c.artist) << c.stem;
    EXPECT_EQ(r.song.value_or(""), c.song) << c.stem;
  }
}

}  // namespace
}  // namespace zelto_rename::name
