// Which subtitles belong to a video and in what order, with the remembered one in front.
#include "browse_fixture.hpp"

#include "zelto_desktop_lib/subtitle/find.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace browse_test;
namespace subtitle = zelto_desktop_lib::subtitle;
using zelto_desktop_lib::subtitle::Subtitle;

class SubtitleFind : public BrowseFixture {
 protected:
  // "name lang" of each subtitle, "*" marking the remembered one.
  static std::vector<std::string> shown(const std::vector<Subtitle>& subs) {
    std::vector<std::string> out;
    for (const auto& s : subs) {
      out.push_back((s.mapped ? "*" : "") + s.name + " " + s.lang.value_or("-"));
    }
    return out;
  }
  std::vector<std::string> found(const std::string& video, const std::string& lang,
                                 const std::optional<std::string>& remembered = std::nullopt) {
    return shown(subtitle::find(at(video), lang, remembered));
  }
};

TEST_F(SubtitleFind, BestFirstForTheInterfaceLanguage) {
  for (const char* name :
       {"Movie.mkv", "Other.mkv", "Movie.srt", "Movie.en.srt", "Movie.en.sdh.srt", "Movie.hi.srt",
        "Movie.ko.forced.srt", "movie_KOR.smi", "Movie (sdh).srt", "Movie2.en.srt",
        "Subs/movie.en.srt", "Subs/Movie/2_English.srt", "Subs/Movie/deeper/Movie.ko.srt",
        "Movie/Movie.ko.srt", "Notes.txt"}) {
    write(at(name), "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
  }
  EXPECT_EQ(found("Movie.mkv", "ko"),
            (std::vector<std::string>{"movie_KOR.smi ko", "Movie.srt -", "Movie.en.srt en",
                                      "Subs/movie.en.srt en", "Subs/Movie/2_English.srt en",
                                      "Movie.en.sdh.srt en", "Movie (sdh).srt -", "Movie.hi.srt hi",
                                      "Movie.ko.forced.srt ko"}));
  // English first for English; a region is ignored; no language ranks none first.
  auto en = found("Movie.mkv", "en-US");
  EXPECT_EQ(en[0], "Movie.en.srt en");
  EXPECT_EQ(en[3], "Movie.en.sdh.srt en");
  EXPECT_EQ(en[4], "Movie.srt -");
  EXPECT_EQ(found("Movie.mkv", "")[0], "Movie.srt -");
  EXPECT_EQ(found("Movie.mkv", "hi_IN")[0], "Movie.hi.srt hi");

  // Korean text gives the untagged exact file its language, and the first place.
  write(at("Movie.srt"),
        "1\n00:00:01,000 --> 00:00:02,000\n" +
            std::string("안녕하세요 오늘은 날씨가 정말 좋네요 같이 산책하러 갈까요"));
  EXPECT_EQ(found("Movie.mkv", "ko")[0], "Movie.srt ko");
}

TEST_F(SubtitleFind, ASingleVideoTakesEveryFolderSubtitle) {
  write(at("two/A.mkv"));
  write(at("two/B.mkv"));
  write(at("two/other.srt"));
  EXPECT_TRUE(found("two/A.mkv", "ko").empty());
  write(at("one/A.mkv"));
  write(at("one/other.srt"));
  write(at("one/Subs/extra.en.srt"));
  EXPECT_EQ(found("one/A.mkv", "ko"),
            (std::vector<std::string>{"Subs/extra.en.srt en", "other.srt -"}));
}

TEST_F(SubtitleFind, TheRememberedSubtitleComesFirstOnce) {
  write(at("v/Movie.mkv"));
  write(at("v/Other.mkv"));
  write(at("v/Movie.en.srt"));
  write(at("v/movie.SRT"));
  write(at("elsewhere/Pick.ko.srt"));
  const auto elsewhere = at("elsewhere/Pick.ko.srt");
  EXPECT_EQ(found("v/Movie.mkv", "en", elsewhere),
            (std::vector<std::string>{"*" + elsewhere + " ko", "Movie.en.srt en", "movie.SRT -"}));
  EXPECT_EQ(found("v/Movie.mkv", "ko", at("v/movie.SRT")),
            (std::vector<std::string>{"*movie.SRT -", "Movie.en.srt en"}));
  // Paths are case-exact: Movie.srt is not the listed movie.SRT.
  write(at("v/Movie.srt"));
  EXPECT_EQ(found("v/Movie.mkv", "ko", at("v/Movie.srt")),
            (std::vector<std::string>{"*Movie.srt -", "movie.SRT -", "Movie.en.srt en"}));
  // A remembered file that is gone, or is not a regular file, is not offered.
  fs::remove(elsewhere);
  EXPECT_EQ(found("v/Movie.mkv", "ko", elsewhere).size(), 3u);
  EXPECT_EQ(found("v/Movie.mkv", "ko", at("v")).size(), 3u);
}

TEST_F(SubtitleFind, BigFoldersHideNothingAndTheCutKeepsCollectionOrder) {
  // Made first, so a file system that lists newest first cannot put them in front.
  for (int i = 0; i < 5; ++i) write(at("big/Movie.x" + std::to_string(i) + ".srt"));
  write(at("big/Movie.mkv"));
  for (int i = 0; i < 10000; ++i) write(at("big/clip" + std::to_string(i) + ".txt"));
  EXPECT_EQ(found("big/Movie.mkv", "ko").size(), 5u);

  write(at("many/Movie.mkv"));
  for (int i = 0; i < 90; ++i) write(at("many/Movie." + std::to_string(100 + i) + ".srt"));
  for (int i = 0; i < 60; ++i) write(at("many/Subs/Movie." + std::to_string(100 + i) + ".srt"));
  const auto subs = found("many/Movie.mkv", "ko");
  ASSERT_EQ(subs.size(), 100u);
  // Subtitle folders are collected first: all 60 of Subs, then the first 40 beside.
  std::size_t in_subs = 0;
  for (const auto& s : subs) in_subs += s.starts_with("Subs/") ? 1 : 0;
  EXPECT_EQ(in_subs, 60u);
  EXPECT_NE(std::find(subs.begin(), subs.end(), "Movie.139.srt -"), subs.end());
  EXPECT_EQ(std::find(subs.begin(), subs.end(), "Movie.140.srt -"), subs.end());
}

TEST_F(SubtitleFind, OddFilesNeitherWaitNorMisname) {
  write(at("v/Movie.mkv"));
  write(at("v/Other.mkv"));
  ASSERT_EQ(::mkfifo(at("v/Movie.zz.srt").c_str(), 0644), 0);
  write(at("v/Movie.\xff.srt"));  // its text would name another file
  // A UTF-8 text cut inside a character by the 16 KiB read is still UTF-8.
  std::string hangul;
  while (hangul.size() <= 16384) hangul += "가";
  write(at("v/Movie.long.srt"), hangul);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(found("v/Movie.mkv", "ko"),
            (std::vector<std::string>{"Movie.long.srt ko", "Movie.zz.srt -"}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  EXPECT_TRUE(subtitle::find("/", "ko", std::nullopt).empty());
  EXPECT_TRUE(subtitle::find("Movie.mkv", "ko", std::nullopt).empty());
  EXPECT_TRUE(subtitle::find(at("missing/Movie.mkv"), "ko", std::nullopt).empty());
}

}  // namespace
