#include "zelto_rename/read.hpp"
#include "scratch.hpp"

#include <gtest/gtest.h>

namespace zelto_rename::read {
namespace {

using rename_test::Scratch;
namespace fs = std::filesystem;

TEST(SplitExtension, LastDotWithAShortExtension) {
  struct Case {
    const char* name;
    const char* stem;
    const char* ext;  // "" for none
  };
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
  EXPECT_EQ(split_extension("Drafts.old", true).stem, "Drafts.old");
  EXPECT_FALSE(split_extension("Drafts.old", true).ext);
}

TEST(AuthorInitials, LettersOfTheNamePieces) {
  EXPECT_EQ(author_initials("Kim Ji-won"), "KJW");
  EXPECT_EQ(author_initials(" anna maria de la cruz "), "AMDL");
  EXPECT_EQ(author_initials("홍길동"), "홍길동");
  EXPECT_EQ(author_initials("홍길동님의 문서"), "홍길동");
  EXPECT_EQ(author_initials("ßen Ölz"), "SSÖ");  // ß upper-cases to two letters
  EXPECT_EQ(author_initials("  "), std::nullopt);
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
  EXPECT_EQ(*f.get("iso_originator"), "XXX");
  EXPECT_EQ(*f.get("doctype"), "Archive");
  EXPECT_EQ(*read_fields(p, 120 * 60, std::nullopt).get("modified"), "2005-07-09T15:00:00");
  EXPECT_EQ(*read_fields(p, -14 * 3600, std::nullopt).get("modified"), "2005-07-08T23:00:00");
  if (const auto* created = f.get("created")) {
    EXPECT_TRUE(DateTime::parse(*created));
  }
}

TEST_F(ReadFields, NameDatesAndInitialsFromTheName) {
  const auto p = file("data_v01_20230816_SJ.docx");
  const auto f = read_fields(p, 0, std::vector<std::string>{"name", "ext"});
  EXPECT_EQ(*f.get("taken"), "2023-08-16T00:00:00");
  EXPECT_EQ(*f.get("date"), "2023-08-16T00:00:00");  // the name's date before the file's
  EXPECT_EQ(*f.get("initials"), "SJ");
  EXPECT_EQ(*f.get("iso_originator"), "SJ");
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

}  // namespace
}  // namespace zelto_rename::read
