/*
 * Runs the photo, office, program and audio readers over fixture files and compares their answers
 * with exiftool or with values written out here. Whole files go through Source::open; damaged ones
 * are mostly built in memory by changing or cutting the bytes of a good fixture and passed through
 * Source::of. The damaged cases expect an empty answer, or the part that could still be read, and
 * where it matters a test first shows that the undamaged bytes are readable.
 */
#include "fixtures.hpp"
#include "zelto_rename/meta/audio.hpp"
#include "zelto_rename/meta/office.hpp"
#include "zelto_rename/meta/pe.hpp"
#include "zelto_rename/meta/photo.hpp"
#include "zelto_rename/meta/source.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace zelto_rename::meta {
namespace {

using rename_test::exiftool;
using rename_test::fixture;

// A file that cannot be opened gives an empty string and no failure of its own.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<Source> opened(const std::string& name) {
  auto s = Source::open(fixture(name));
  // ASSERT_TRUE needs a function returning void, so this records the failure and the callers
  // assert on the result before using it.
  EXPECT_TRUE(s) << name;
  return s;
}

// ---- the source every reader reads from ------------------------------------------------

TEST(Source, OpensRegularFilesOnlyAndNeverWaits) {
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
  char tmpl[] = "/tmp/zelto-meta-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string file = dir + "/a.jpg";
  // The temporary stream closes at the end of the statement, so the ten bytes are in the file
  // before it is opened below.
  std::ofstream(file) << "0123456789";
  ASSERT_EQ(::mkfifo((dir + "/fifo.jpg").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(file.c_str(), (dir + "/link.jpg").c_str()), 0);

  auto s = Source::open(file);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size(), 10u);
  // Offset 2, length 3: the bytes "234".
  EXPECT_EQ(s->read(2, 3).value_or("?"), "234");
  // Bytes 8 to 10 are asked for but the last one is 9; the read gives nothing, not the two bytes
  // it could.
  EXPECT_FALSE(s->read(8, 3));   // short read at the end
  // Offset 11 lies beyond the size of 10, so even a read of no bytes is refused.
  EXPECT_FALSE(s->read(11, 0));  // past the end
  // A FIFO would block an ordinary open until a writer came; it is refused at once.
  EXPECT_FALSE(Source::open(dir + "/fifo.jpg"));
  // The link is refused although its target has just been opened by its own name.
  EXPECT_FALSE(Source::open(dir + "/link.jpg"));
  EXPECT_FALSE(Source::open(dir));
  EXPECT_FALSE(Source::open(dir + "/missing.jpg"));
  std::filesystem::remove_all(dir);
}

// ---- photos ----------------------------------------------------------------------------

TEST(Photo, AgreesWithExiftoolOnEveryContainer) {
  for (const char* name : {"photo.jpg", "photo.png", "photo.webp", "photo.tif", "photo.heic",
                           "photo.avif", "big.tif", "lower-ref.jpg", "digitized.jpg"}) {
    SCOPED_TRACE(name);
    const auto file = fixture(name);
    const auto src = opened(name);
    ASSERT_TRUE(src);
    const auto r = photo::read(*src);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->camera.value_or(""), exiftool("-Model", file));

    const auto lat = exiftool("-GPSLatitude#", file);
    const auto lon = exiftool("-GPSLongitude#", file);
    // Both sides must agree on whether there is a position before std::stod runs, since it throws
    // on empty text.
    ASSERT_EQ(r->lat.has_value(), !lat.empty());
    ASSERT_EQ(r->lon.has_value(), !lon.empty());
    if (r->lat) {
      // 1e-7 of a degree of latitude is about one centimetre on the ground.
      EXPECT_NEAR(*r->lat, std::stod(lat), 1e-7);
    }
    if (r->lon) {
      EXPECT_NEAR(*r->lon, std::stod(lon), 1e-7);
    }

    // The order of the fallbacks is part of what is tested: the time of taking, then of
    // digitizing, then of the last change. Where the first is missing, the reader must pick the
    // same one.
    auto when = exiftool("-DateTimeOriginal", file);
    if (when.empty()) when = exiftool("-CreateDate", file);  // DateTimeDigitized
    if (when.empty()) when = exiftool("-ModifyDate", file);  // DateTime
    // exiftool's text goes through the same parser, so the two dates are compared in one format.
    const auto expected = DateTime::parse(when);
    ASSERT_EQ(r->taken.has_value(), expected.has_value()) << when;
    if (expected) {
      EXPECT_EQ(r->taken->text(), expected->text());
    }
  }
}

TEST(Photo, PositionsBeyondTheirLimitAreDroppedInPairs) {
  const auto src = opened("over90.jpg");
  ASSERT_TRUE(src);
  const auto r = photo::read(*src);
  ASSERT_TRUE(r);
  // Shows that the latitude is in the file and out of range, so its absence below is a refusal and
  // not a missing tag.
  EXPECT_EQ(exiftool("-GPSLatitude#", fixture("over90.jpg")), "-91");
  // Dropping the position must not cost the other fields.
  EXPECT_EQ(r->camera.value_or(""), "Cam X");
  EXPECT_FALSE(r->lat);
  EXPECT_FALSE(r->lon);  // a valid longitude without its latitude is no position
}

TEST(Photo, FilesWithoutExifGiveNothing) {
  for (const char* name : {"untagged.png", "IMG_20230512_143022.jpg", "kim.docx", "song.mp3"}) {
    const auto src = opened(name);
    ASSERT_TRUE(src);
    EXPECT_FALSE(photo::read(*src)) << name;
  }
}

TEST(Photo, DamagedContainersGiveNothingOrWhatWasRead) {
  const auto jpeg = bytes_of(fixture("photo.jpg"));
  // Cut inside the EXIF segment: the segment cannot be read whole.
  EXPECT_FALSE(photo::read(Source::of(std::string_view(jpeg).substr(0, 40))));
  // A PNG chunk claiming 4 GiB: nothing is allocated for it.
  std::string png = bytes_of(fixture("photo.png"));
  const auto at = png.find("eXIf");
  ASSERT_NE(at, std::string::npos);
  // A PNG chunk keeps its length, big-endian, in the four bytes before its type, so this claims
  // 4294967280 bytes. The explicit count of 4 states how much of the literal is used.
  png.replace(at - 4, 4, "\xFF\xFF\xFF\xF0", 4);
  EXPECT_FALSE(photo::read(Source::of(png)));
  // An EXIF block cut before its GPS directory still gives the entries before the cut.
  const auto app1 = jpeg.find(std::string("Exif\0\0", 6));
  ASSERT_NE(app1, std::string::npos);
  // Six bytes, "Exif" and two zeros, stand before the TIFF header. Offsets inside the block count
  // from that header, so parsing has to start there.
  const auto whole = photo::parse_exif(std::string_view(jpeg).substr(app1 + 6));
  ASSERT_TRUE(whole);
  // In the EXIF GPS directory tag 2 is the latitude and tag 1 its reference, "S" for south; 90 is
  // the limit for a latitude. The uncut block must have it, or the same check on the cut block
  // would prove nothing.
  EXPECT_TRUE(photo::gps_coord(*whole, 2, 1, 'S', 90));
  // 0xd0 keeps the first 208 bytes of the block.
  const auto cut = photo::parse_exif(std::string_view(jpeg).substr(app1 + 6, 0xd0));
  ASSERT_TRUE(cut);
  // Tag 272 is the camera model.
  EXPECT_EQ(photo::ascii_field(*cut, 272, photo::Context::tiff).value_or(""), "Cam X");
  EXPECT_FALSE(photo::gps_coord(*cut, 2, 1, 'S', 90));
  // Byte order and magic number alone, without the offset of the first directory that a TIFF
  // header needs.
  EXPECT_FALSE(photo::parse_exif(std::string_view("II*\0", 4)));
  EXPECT_FALSE(photo::parse_exif("not a tiff block"));
}

// ---- office documents ------------------------------------------------------------------

TEST(Office, ReadsCoreAndMetaParts) {
  struct Case {
    const char* name;
    const char* author;  // "" for none
    const char* created;
  };
  // The creation time is expected as text with its own ending, be it "Z", "+09:00" or no zone at
  // all. The author has its entities decoded once, and an unknown one such as "&bogus;" stays as
  // it is.
  const Case cases[] = {
      {"kim.docx", "Kim Ji-won", "2016-01-04T10:00:00Z"},
      {"stored.docx", "Kim Ji-won", "2016-01-04T10:00:00Z"},
      {"placeholder.docx", "", "2016-01-04T10:00:00Z"},
      {"hangul.docx", "김지원", "2016-01-04T10:00:00+09:00"},
      {"entities.docx", "Lee &lt; Park & Co &bogus; 가", "2016-01-04T10:00:00Z"},
      {"notes.odt", "Ana Souza", "2019-03-02T08:30:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto src = opened(c.name);
    ASSERT_TRUE(src);
    const auto r = office::read(*src);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->author.value_or(""), c.author);
    EXPECT_EQ(r->created.value_or(""), c.created);
    // exiftool is asked just for the .docx files that are expected to have an author.
    if (std::string_view(c.name).ends_with(".docx") && *c.author) {
      EXPECT_EQ(r->author.value_or(""), exiftool("-Creator", fixture(c.name)));
    }
  }
}

// Sets a field of the core.xml entry of the central directory.
std::string with_entry_field(std::string zip, std::size_t field, std::uint32_t value, int width) {
  const std::string dir_sig("PK\x01\x02", 4);
  // The signature can also turn up by chance in compressed data, so the search moves on one byte
  // at a time until the entry name matches too.
  for (auto at = zip.find(dir_sig); at != std::string::npos; at = zip.find(dir_sig, at + 1)) {
    // The name follows the 46 fixed bytes of a central directory entry; "docProps/core.xml" is 17
    // bytes long.
    if (zip.compare(at + 46, 17, "docProps/core.xml") != 0) continue;
    // Zip numbers are little-endian: 0x00100001 with width 4 is written as 01 00 10 00.
    for (int i = 0; i < width; ++i) zip[at + field + i] = static_cast<char>(value >> (8 * i));
    return zip;
  }
  ADD_FAILURE() << "no core.xml entry";
  return zip;
}

TEST(Office, CraftedEntriesGiveNothing) {
  const auto zip = bytes_of(fixture("kim.docx"));
  // The unchanged file must be readable, so that a refusal below comes from the one field that was
  // altered.
  ASSERT_TRUE(office::read(Source::of(zip)));
  struct Case {
    const char* what;
    std::size_t field;
    std::uint32_t value;
    int width;
  };
  // Offsets within a central directory entry: 8 is the flags, with bit 0 for encryption, 10 the
  // method, where 12 is bzip2, 20 the compressed size, 24 the uncompressed size and 42 the
  // position of the local header.
  const Case cases[] = {
      {"encrypted", 8, 1, 2},
      {"bzip2", 10, 12, 2},
      {"inflates past 1 MiB", 24, (1u << 20) + 1, 4},
      {"compressed size of 4 GiB", 20, 0xFFFFFFF0u, 4},
      {"compressed past the end", 20, 4096, 4},
      {"local header elsewhere", 42, 3, 4},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(office::read(Source::of(with_entry_field(zip, c.field, c.value, c.width))))
        << c.what;
  }
  // An end record without a comment is 22 bytes long, so cutting 30 removes it whole.
  EXPECT_FALSE(office::read(Source::of(zip.substr(0, zip.size() - 30))));  // no end record
  EXPECT_FALSE(office::read(Source::of("")));
}

// kim.docx with a 3 GiB hole before its central directory (a sparse file) and a part
// claiming 2.75 GiB of compressed data, all of it inside the file.
std::string sparse_crafted_docx(const std::string& dir) {
  std::string zip = with_entry_field(bytes_of(fixture("kim.docx")), 20, 0xB0000000u, 4);
  const auto end = zip.rfind(std::string("PK\x05\x06", 4));
  std::uint32_t cd = 0;
  // The offset of the central directory is at byte 16 of the end record, read from its highest
  // byte down. The cast to an unsigned byte prevents sign extension from spoiling the higher bits.
  for (int i = 3; i >= 0; --i) cd = cd << 8 | static_cast<std::uint8_t>(zip[end + 16 + i]);
  // The hole is larger than the claimed 2.75 GiB, so comparing the size with the end of the file
  // would not be enough to refuse the part.
  constexpr std::uint64_t kHole = 3ull << 30;
  // 3 GiB plus the offset in this small file still fits the 32-bit field, so four bytes are
  // enough.
  const std::uint64_t moved = cd + kHole;
  for (int i = 0; i < 4; ++i) zip[end + 16 + i] = static_cast<char>(moved >> (8 * i));
  const std::string path = dir + "/sparse.docx";
  std::ofstream out(path, std::ios::binary);
  // What precedes the directory stays in place, which keeps the local header offsets valid. The
  // seek leaves the gap unwritten, and the directory and end record follow it.
  out.write(zip.data(), cd);
  out.seekp(static_cast<std::streamoff>(moved));
  out.write(zip.data() + cd, static_cast<std::streamsize>(zip.size() - cd));
  return path;
}

TEST(Office, CraftedSizeNeedsNoMemory) {
  // Under a 2 GiB address-space limit a buffer for the claimed size cannot be had; the
  // reader refuses the size first and answers normally.
  char tmpl[] = "/tmp/zelto-meta-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const auto path = sparse_crafted_docx(tmpl);
  ASSERT_GT(std::filesystem::file_size(path), 3ull << 30);
  // The limit is set in a child process so that it does not bind the other tests, and so that a
  // crash of the reader can be observed from here.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it does not return into the test runner. Its codes are 0
  // for a refused document, 1 for an answer, 3 when the limit could not be set and 4 when the file
  // did not open.
  if (child == 0) {
    const rlimit limit{2ull << 30, 2ull << 30};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
    const auto src = Source::open(path);
    if (!src) ::_exit(4);
    ::_exit(office::read(*src).has_value() ? 1 : 0);
  }
  int status = 0;
  // Wait first, then delete: the child is still reading the file until it ends.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::filesystem::remove_all(tmpl);
  // A child killed by a signal has no exit code, so this must hold before WEXITSTATUS is used.
  ASSERT_TRUE(WIFEXITED(status)) << "the reader died";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Office, TagText) {
  struct Case {
    const char* xml;
    const char* text;  // "" for none
  };
  // The first matching element decides, so an empty "<dc:creator/>" gives nothing even with a full
  // one after it, while "dc:creatorX" is a different name and is passed over. Entities are decoded
  // once: "&amp;lt;" becomes "&lt;" and goes no further. References that name no character stay as
  // written, among them the surrogate U+D800, U+110000 just past the last code point, and a number
  // with a plus sign.
  const Case cases[] = {
      {"<dc:creator>Kim</dc:creator>", "Kim"},
      {"<dc:creator xml:lang=\"en\">  Kim  </dc:creator>", "Kim"},
      {"<dc:creator/><dc:creator>Kim</dc:creator>", ""},
      {"<dc:creatorX>a</dc:creatorX><dc:creator>b</dc:creator>", "b"},
      {"<dc:creator>   </dc:creator>", ""},
      {"<dc:creator>no end", ""},
      {"<dc:creator", ""},
      {"<dc:creator><b>x</b></dc:creator>", "<b>x</b>"},
      {"<dc:creator>&amp;lt;</dc:creator>", "&lt;"},
      {"<dc:creator>&lt;&gt;&quot;&apos;</dc:creator>", "<>\"'"},
      {"<dc:creator>&#65;&#x42;&#X43;</dc:creator>", "ABC"},
      {"<dc:creator>&#+65; &#xD800; &#x110000; &bogus; AT&T</dc:creator>",
       "&#+65; &#xD800; &#x110000; &bogus; AT&T"},
      {"<dc:creator>a & b &amp; c</dc:creator>", "a & b & c"},
  };
  for (const auto& c : cases) {
    // An absent value and an empty one look the same here; both satisfy an expected "".
    EXPECT_EQ(office::tag_text(c.xml, "dc:creator").value_or(""), c.text) << c.xml;
  }
  EXPECT_EQ(office::entry_rank("docProps/core.xml"), 0u);
  EXPECT_EQ(office::entry_rank("meta.xml"), 1u);
  // The highest std::size_t stands for an entry of no interest.
  EXPECT_EQ(office::entry_rank("word/document.xml"), static_cast<std::size_t>(-1));
}

// ---- programs --------------------------------------------------------------------------

TEST(Pe, AgreesWithExiftool) {
  struct Case {
    const char* name;
    const char* version;  // "" for none
  };
  // zero.exe must still be read as a program, just without a version. Versions are written out
  // here, while product and company are compared with exiftool.
  const Case cases[] = {{"Foo.exe", "1.2"},
                        {"zero.exe", ""},
                        {"seven.exe", "0.0.0.7"},
                        {"one.exe", "1.0"},
                        {"full.dll", "1.2.3.4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = fixture(c.name);
    const auto src = opened(c.name);
    ASSERT_TRUE(src);
    const auto info = pe::read(*src);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version.value_or(""), c.version);
    EXPECT_EQ(info->product.value_or(""), exiftool("-ProductName", file));
    EXPECT_EQ(info->company.value_or(""), exiftool("-CompanyName", file));
  }
}

TEST(Pe, DamagedProgramsGiveNothing) {
  const auto exe = bytes_of(fixture("Foo.exe"));
  ASSERT_TRUE(pe::read(Source::of(exe)));
  std::string no_mz = exe;
  no_mz[0] = 'X';
  EXPECT_FALSE(pe::read(Source::of(no_mz)));
  EXPECT_FALSE(pe::read(Source::of(std::string_view(exe).substr(0, 300))));
  std::string far = exe;
  // The four bytes at offset 60 are little-endian, so they read as 0x7FFFFFF0.
  far.replace(60, 4, "\xF0\xFF\xFF\x7F", 4);  // PE header offset past the end
  EXPECT_FALSE(pe::read(Source::of(far)));

  // Version nodes: too short, a key with no end inside the node.
  EXPECT_FALSE(pe::node(std::string("\x06\x00\x00\x00\x00\x00", 6), 0));
  // The node claims 10 bytes: six of header, then "A" and "B" in UTF-16 with no terminating zero
  // before the node ends.
  EXPECT_FALSE(pe::node(std::string("\x0A\x00\x00\x00\x00\x00\x41\x00\x42\x00", 10), 0));
  // Six header bytes, "A" and its zero in UTF-16 make 10; two bytes of padding bring the node to
  // the claimed 12, which is also where the next one would start.
  const auto n = pe::node(std::string("\x0C\x00\x00\x00\x00\x00\x41\x00\x00\x00\x00\x00", 12), 0);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->key, "A");
  EXPECT_EQ(n->next, 12u);
  EXPECT_FALSE(
      pe::version_info(std::string("\x0C\x00\x00\x00\x00\x00\x41\x00\x00\x00\x00\x00", 12)));
}

// ---- audio -----------------------------------------------------------------------------

TEST(Audio, ReadsEachFormatsTags) {
  struct Case {
    const char* name;
    const char* artist;
    const char* album;
    const char* albumartist;
    const char* song;
    const char* genre;
    unsigned track, disc, year;
  };
  // In the numeric columns 0 means none. The last file has no tags yet must still give a result,
  // and the artist and song in its name must not appear in it.
  const Case cases[] = {
      {"song.mp3", "Artist", "Album", "Various", "Song", "Pop", 3, 2, 2001},
      // the ID3v2 title is blank, so ID3v1's is used
      {"blank-title.mp3", "Artist", "Album", "Various", "V1 Song", "Pop", 3, 2, 2001},
      {"song.flac", "Flac Artist", "Flac Album", "", "Flac Song", "Jazz", 7, 1, 1999},
      {"song.ogg", "Ogg Artist", "Ogg Album", "", "Ogg Song", "", 4, 0, 2010},
      {"01 - Artist - Song.mp3", "", "", "", "", "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = fixture(c.name);
    const auto src = opened(c.name);
    ASSERT_TRUE(src);
    const auto r = audio::read(*src);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->artist.value_or(""), c.artist);
    EXPECT_EQ(r->album.value_or(""), c.album);
    EXPECT_EQ(r->albumartist.value_or(""), c.albumartist);
    EXPECT_EQ(r->song.value_or(""), c.song);
    EXPECT_EQ(r->genre.value_or(""), c.genre);
    EXPECT_EQ(r->track.value_or(0), c.track);
    EXPECT_EQ(r->disc.value_or(0), c.disc);
    EXPECT_EQ(r->year.value_or(0), c.year);
    if (*c.artist) {
      EXPECT_EQ(r->artist.value_or(""), exiftool("-Artist", file));
    }
  }
  // Confirms that the fixture does carry the ID3v1 title that the table above expects as the
  // fallback.
  EXPECT_EQ(exiftool("-ID3v1:Title", fixture("blank-title.mp3")), "V1 Song");
}

TEST(Audio, OtherFilesGiveNothing) {
  // Valid files of other formats, so the refusal is about the format and not about damage.
  for (const char* name : {"kim.docx", "photo.jpg", "Foo.exe"}) {
    const auto src = opened(name);
    ASSERT_TRUE(src);
    EXPECT_FALSE(audio::read(*src)) << name;
  }
  EXPECT_FALSE(audio::read(Source::of("ID3\x04\x00\x00\x7F\x7F\x7F\x7F")));
}

}  // namespace
}  // namespace zelto_rename::meta
