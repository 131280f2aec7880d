/*
 * Checks how the fields for one path are gathered from its name, the file system and the file's
 * contents. The first tests pin the helpers that split off an extension and form initials; the
 * rest go through read_fields, on scratch entries or on stored fixture files. Its second argument
 * shifts times by an offset in seconds, and its third names the wanted fields, with nullopt
 * setting no limit. The content tests print the chosen fields through values, so a row compares as
 * one string.
 */
#include "zelto_rename/read.hpp"
#include "fixtures.hpp"
#include "scratch.hpp"

#include <gtest/gtest.h>

namespace zelto_rename::read {
namespace {

using rename_test::fixture;
using rename_test::Scratch;
namespace fs = std::filesystem;

TEST(SplitExtension, LastDotWithAShortExtension) {
  struct Case {
    const char* name;
    const char* stem;
    const char* ext;  // "" for none
  };
  // Extensions come back in lower case while the stem keeps its spelling. A double extension is
  // taken whole only if a stem remains: "x.tar.gz" gives "tar.gz", but ".tar.gz" falls back to
  // "gz" with ".tar" as its stem. A plus sign, a space or a run of 17 characters after the dot
  // means there is no extension.
  const Case cases[] = {
      {".bashrc", ".bashrc", ""},
      {"notes.", "notes.", ""},
      {"a. b", "a. b", ""},
      {"x.tar.gz", "x", "tar.gz"},
      {".tar.gz", ".tar", "gz"},
      {"Backup.TAR.GZ", "Backup", "tar.gz"},
      {"Photo.JPG", "Photo", "jpg"},
      {"사진.이미지", "사진", "이미지"},
      {"a.b$c~", "a", "b$c~"},
      {"a.b+c", "a.b+c", ""},
      {"a.12345678901234567", "a.12345678901234567", ""},
  };
  for (const auto& c : cases) {
    const auto parts = split_extension(c.name, false);
    EXPECT_EQ(parts.stem, c.stem) << c.name;
    EXPECT_EQ(parts.ext.value_or(""), c.ext) << c.name;
  }
  // With the flag set, as for a folder, a dot has no special meaning and the name stays whole.
  EXPECT_EQ(split_extension("Drafts.old", true).stem, "Drafts.old");
  EXPECT_FALSE(split_extension("Drafts.old", true).ext);
}

TEST(AuthorInitials, LettersOfTheNamePieces) {
  EXPECT_EQ(author_initials("Kim Ji-won"), "KJW");
  // At most four letters are kept, so the fifth piece, "cruz", adds nothing. Hyphens separate
  // pieces as spaces do, which gives "Kim Ji-won" three letters.
  EXPECT_EQ(author_initials(" anna maria de la cruz "), "AMDL");
  EXPECT_EQ(author_initials("홍길동"), "홍길동");
  EXPECT_EQ(author_initials("홍길동님의 문서"), "홍길동");
  EXPECT_EQ(author_initials("ßen Ölz"), "SSÖ");  // ß upper-cases to two letters
  EXPECT_EQ(author_initials("  "), std::nullopt);
  // A name without letters gives no value at all rather than an empty string, so the caller can
  // fall back to something else.
  EXPECT_EQ(author_initials("--"), std::nullopt);
}

class ReadFields : public Scratch {};

TEST_F(ReadFields, NamesAndDatesFromTheFileSystem) {
  const auto p = file("Reports/Backup.TAR.GZ");
  const auto f = read_fields(p, 0, std::nullopt);
  EXPECT_EQ(*f.get("name"), "Backup");
  EXPECT_EQ(*f.get("ext"), "tar.gz");
  EXPECT_EQ(*f.get("parent"), "Reports");
  EXPECT_EQ(*f.get("modified"), "2005-07-09T13:00:00");
  EXPECT_EQ(*f.get("date"), "2005-07-09T13:00:00");
  // Neither the name nor the contents supply initials here, so the field holds its filler and is
  // not left out.
  EXPECT_EQ(*f.get("iso_originator"), "XXX");
  EXPECT_EQ(*f.get("doctype"), "Archive");
  // The offset is in seconds: 120 * 60 moves 13:00 to 15:00, and -14 * 3600 carries it back over
  // midnight to 23:00 on the day before.
  EXPECT_EQ(*read_fields(p, 120 * 60, std::nullopt).get("modified"), "2005-07-09T15:00:00");
  EXPECT_EQ(*read_fields(p, -14 * 3600, std::nullopt).get("modified"), "2005-07-08T23:00:00");
  // Not every file system records a creation time, so the field may be absent, and only its form
  // is checked when it is there.
  if (const auto* created = f.get("created")) {
    EXPECT_TRUE(DateTime::parse(*created));
  }
}

TEST_F(ReadFields, NameDatesAndInitialsFromTheName) {
  const auto p = file("data_v01_20230816_SJ.docx");
  // The list asks for name and ext alone, yet the values parsed from the name and the modification
  // time are still filled in. It holds back the readers that open the file.
  const auto f = read_fields(p, 0, std::vector<std::string>{"name", "ext"});
  EXPECT_EQ(*f.get("taken"), "2023-08-16T00:00:00");
  EXPECT_EQ(*f.get("date"), "2023-08-16T00:00:00");  // the name's date before the file's
  EXPECT_EQ(*f.get("initials"), "SJ");
  EXPECT_EQ(*f.get("iso_originator"), "SJ");
  // The leading zero of "v01" is dropped, so the version is stored as a plain number.
  EXPECT_EQ(*f.get("ver"), "1");
  EXPECT_EQ(*f.get("modified"), "2005-07-09T13:00:00");
  EXPECT_FALSE(f.has("author"));
}

TEST_F(ReadFields, FoldersLinksAndMissingEntries) {
  fs::create_directories(path("Drafts.old"));
  const auto folder = read_fields(path("Drafts.old"), 0, std::nullopt);
  EXPECT_EQ(*folder.get("name"), "Drafts.old");
  EXPECT_FALSE(folder.has("ext"));
  EXPECT_EQ(*folder.get("doctype"), "Folder");

  // A link is described as itself: a link to a folder still has an extension.
  fs::create_directory_symlink(path("Drafts.old"), path("link.d"));
  const auto link = read_fields(path("link.d"), 0, std::nullopt);
  EXPECT_EQ(*link.get("ext"), "d");

  // The path need not exist: whatever the name itself tells is still filled in, and only the
  // fields that depend on the file system stay out.
  const auto gone = read_fields(path("gone/Report v3.txt"), 0, std::nullopt);
  EXPECT_EQ(*gone.get("name"), "Report v3");
  EXPECT_EQ(*gone.get("ext"), "txt");
  EXPECT_EQ(*gone.get("ver"), "3");
  EXPECT_FALSE(gone.has("modified"));
  EXPECT_FALSE(gone.has("date"));

  const auto root = read_fields("/", 0, std::nullopt);
  EXPECT_FALSE(root.has("name"));
  EXPECT_FALSE(root.has("parent"));
}


// The values of the named fields, "-" for a missing one.
std::string values(const Fields& f, std::initializer_list<const char*> names) {
  std::string out;
  for (const char* n : names) {
    const auto* v = f.get(n);
    // The separator is written only once something is in the string, so the first field has none
    // before it.
    out += std::string(out.empty() ? "" : " | ") + n + "=" + (v ? *v : "-");
  }
  return out;
}

TEST(ReadFieldsFromContents, EachReaderFillsItsFields) {
  struct Case {
    const char* file;
    std::int32_t offset;
    std::initializer_list<const char*> names;
    const char* expected;
  };
  // Rows with a date depend on their offset. A photo without camera data still gets its taken time
  // from the name, and an untagged song gets its track, artist and song the same way. Initials in
  // Hangul are kept whole, but iso_originator does not accept them and shows XXX.
  const Case cases[] = {
      {"photo.jpg", 0, {"camera", "lat", "lon", "taken", "date"},
       "camera=Cam X | lat=-37.56654 | lon=-122.41942 | taken=2023-05-12T14:07:09 | "
       "date=2023-05-12T14:07:09"},
      {"photo.JPG", 0, {"ext", "camera"}, "ext=jpg | camera=Cam X"},
      {"IMG_20230512_143022.jpg", 0, {"title", "camera", "taken"},
       "title=IMG | camera=- | taken=2023-05-12T14:30:22"},
      {"song.mp3", 0,
       {"artist", "album", "albumartist", "song", "title", "track", "disc", "year", "genre"},
       "artist=Artist | album=Album | albumartist=Various | song=Song | title=Song | track=3 | "
       "disc=2 | year=2001 | genre=Pop"},
      {"blank-title.mp3", 0, {"song", "title"}, "song=V1 Song | title=V1 Song"},
      {"01 - Artist - Song.mp3", 0, {"track", "artist", "song"},
       "track=1 | artist=Artist | song=Song"},
      {"kim.docx", 540 * 60, {"author", "initials", "iso_originator", "created"},
       "author=Kim Ji-won | initials=KJW | iso_originator=KJW | created=2016-01-04T19:00:00"},
      {"hangul.docx", 540 * 60, {"author", "initials", "iso_originator", "created"},
       "author=김지원 | initials=김지원 | iso_originator=XXX | created=2016-01-04T10:00:00"},
      {"placeholder.docx", 0, {"author", "iso_originator"}, "author=- | iso_originator=XXX"},
      {"notes.odt", 0, {"author", "initials", "created"},
       "author=Ana Souza | initials=AS | created=2019-03-02T08:30:00"},
      {"Foo.exe", 0, {"product", "company", "ver", "ver_minor", "ver_tag"},
       "product=Foo App | company=Acme | ver=1 | ver_minor=2 | ver_tag=v1.2"},
      {"zero.exe", 0, {"product", "ver"}, "product=Zero App | ver=-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(values(read_fields(fixture(c.file), c.offset, std::nullopt), c.names), c.expected)
        << c.file;
  }
}

TEST(ReadFieldsFromContents, ReadersRunOnlyForTheirFields) {
  // The same document yields an author in the table above, so the missing author here shows that
  // its contents were not read.
  const auto doc = read_fields(fixture("kim.docx"), 0, std::vector<std::string>{"name", "ext"});
  EXPECT_EQ(values(doc, {"author", "iso_originator"}), "author=- | iso_originator=XXX");
  EXPECT_TRUE(doc.has("modified"));
  // Asking for initials brings in the document reader, since they derive from the author, and the
  // author is then filled in as well.
  const auto by_initials =
      read_fields(fixture("kim.docx"), 0, std::vector<std::string>{"initials"});
  EXPECT_EQ(values(by_initials, {"author", "initials"}), "author=Kim Ji-won | initials=KJW");
  // The photo reader also runs when only date is wanted, because the time the picture was taken
  // supplies it.
  const auto photo = read_fields(fixture("photo.jpg"), 0, std::vector<std::string>{"date"});
  EXPECT_EQ(values(photo, {"camera", "date"}), "camera=Cam X | date=2023-05-12T14:07:09");
  const auto song = read_fields(fixture("song.mp3"), 0, std::vector<std::string>{"name"});
  EXPECT_EQ(values(song, {"artist", "album"}), "artist=- | album=-");
}

TEST_F(ReadFields, LinksAndFifosAreNotOpened) {
  // The target does hold a camera name, so the "-" expected below proves that the link was not
  // followed.
  fs::create_symlink(fixture("photo.jpg"), path("link.jpg"));
  const auto link = read_fields(path("link.jpg"), 0, std::nullopt);
  EXPECT_EQ(values(link, {"name", "ext", "camera"}), "name=link | ext=jpg | camera=-");
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that tried it
  // would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(path("wait.mp3").c_str(), 0600), 0);
  const auto fifo = read_fields(path("wait.mp3"), 0, std::nullopt);
  EXPECT_EQ(values(fifo, {"name", "artist"}), "name=wait | artist=-");
}

}  // namespace
}  // namespace zelto_rename::read
