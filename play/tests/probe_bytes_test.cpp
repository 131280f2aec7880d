// The probe on byte fixtures: the shapes ffmpeg never writes, damaged files, and files
// that must not be read far or at all.
#include "media_bytes.hpp"
#include "temp_dir.hpp"
#include "zelto_play/probe.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

namespace {

using namespace zelto_play_test;
using zelto_base::record::compact;
using zelto_base::record::Json;
using zelto_base::record::opt_json;
using zelto_play::probe::probe;

// A failed probe becomes the text "null", so one string comparison checks both whether there is a
// result and every field in it.
std::string probed(const std::string& path) {
  return compact(opt_json(probe(path)));
}

// Bytes the process has read so far (pread included).
std::uint64_t bytes_read() {
  // The file is a list of name and number pairs. The rchar count includes reads served from the
  // page cache, so cached data cannot hide a probe that reads too much.
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    std::uint64_t v = 0;
    io >> v;
    if (key == "rchar:") return v;
  }
  return 0;
}

// Each case joins hand-built elements and compares the probe's full JSON. The damaged shapes fall
// into two groups: those that still give what was read before the damage, and those that give
// nothing.
TEST(ProbeBytes, MatroskaShapes) {
  TempDir dir;
  // A cluster ends the search for tracks in file order; a track list behind it is found only
  // through a seek head.
  const std::string cluster = el(0x1F43B675, std::string(100, '\0'));
  const std::string vp9_opus = tracks({track(1, "V_VP9", 1920, 1080), track(2, "A_OPUS")});
  // A seek head whose Tracks entry points `tracks_at` bytes into the segment's data; its
  // first entry points at the cluster and must not count.
  const auto seek_head = [](std::uint64_t tracks_at) {
    // Positions are written in two bytes whatever their value, so seek_head(0) has the same length
    // as the final one and can be used to compute the position it must hold.
    return el(0x114D9B74,
              {el(0x4DBB, {el(0x53AB, ebml_id(0x1F43B675)), uint_el(0x53AC, 9999)}),
               el(0x4DBB, {el(0x53AB, ebml_id(0x1654AE6B)), uint_el(0x53AC, tracks_at)})});
  };
  struct Case {
    std::string name, bytes, expected;
  };
  // In the seek head case the head is 84 bytes and the cluster 112, so the tracks start 196 bytes
  // into the segment. In the codec table case the track type decides the list: a text codec marked
  // type 1 counts as video and type 17 is ignored. The first video track sets the frame size, and
  // unknown codec ids come out in lower case. A track without a type joins neither list, while one
  // without a codec id appears as an empty string.
  const std::vector<Case> cases = {
      {"webm", ebml_start("webm") + el(0xEC, std::string(5, '\0')) + vp9_opus,
       R"({"container":"webm","video":["vp9"],"audio":["opus"],"width":1920,"height":1080})"},
      {"not-webm doctype", ebml_start("webmx") + vp9_opus,
       R"({"container":"matroska","video":["vp9"],"audio":["opus"],"width":1920,"height":1080})"},
      {"codec table",
       ebml_start("matroska") +
           tracks({track(1, "V_MPEG4/ISO/ASP", 640, 480), track(1, "V_MPEG4/ISO/AVC", 320, 240),
                   track(2, "A_AAC/MPEG4/LC"), track(1, "S_TEXT/UTF8"), track(2, "A_DTS/EXPRESS"),
                   track(2, std::string("A_AC3\0\0", 7)), track(17, "S_TEXT/ASS"),
                   track(1, "V_REAL/RV40"), track(2, "A_Weird")}),
       R"({"container":"matroska","video":["mpeg4","h264","s_text/utf8","realvideo"],)"
       R"("audio":["aac","dts","ac3","a_weird"],"width":640,"height":480})"},
      {"no codec id, no type",
       ebml_start("matroska") +
           tracks({el(0xAE, {el(0x83, std::string("\x01", 1))}), el(0xAE, {el(0x86, "V_VP8")})}),
       R"({"container":"matroska","video":[""],"audio":[],"width":null,"height":null})"},
      {"width over 32 bits keeps the low bits",
       ebml_start("matroska") + tracks({track(1, "V_AV1", 0x100000280, 0x1E0)}),
       R"({"container":"matroska","video":["av1"],"audio":[],"width":640,"height":480})"},
      {"tracks after the first cluster, through the seek head",
       ebml_start("webm") + seek_head(seek_head(0).size() + cluster.size()) + cluster + vp9_opus,
       R"({"container":"webm","video":["vp9"],"audio":["opus"],"width":1920,"height":1080})"},
      {"tracks after the first cluster, no seek head", ebml_start("webm") + cluster + vp9_opus,
       "null"},
      {"seek head pointing elsewhere",
       ebml_start("webm") +
           el(0x114D9B74, {el(0x4DBB, {el(0x53AB, ebml_id(0x1654AE6B)), uint_el(0x53AC, 3)})}) +
           cluster + vp9_opus,
       "null"},
      {"damaged track list keeps what came before",
       ebml_start("matroska") +
           el(0x1654AE6B, track(1, "V_VP9", 64, 48) + "\xAE\x01\xff\xff\xff\xff\xff\xff\xff" +
                              track(2, "A_OPUS")),
       R"({"container":"matroska","video":["vp9"],"audio":[],"width":64,"height":48})"},
      {"EBML header of unknown size",
       ebml_id(0x1A45DFA3) + ebml_size(0, true) + el(0x4282, "webm") + vp9_opus, "null"},
      {"no segment", el(0x1A45DFA3, {el(0x4282, "webm")}) + vp9_opus, "null"},
      {"tracks larger than the file", ebml_start("webm") + ebml_id(0x1654AE6B) + ebml_size(1 << 20),
       "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(probed(dir.write("x.mkv", c.bytes)), c.expected) << c.name;
  }

  std::string voids;
  // With 255 fillers the track list is element 256 and is still read; one more filler makes it
  // element 257, which is past the limit.
  for (int i = 0; i < 255; ++i) voids += el(0xEC, "");
  EXPECT_NE(probed(dir.write("x.mkv", ebml_start("webm") + voids + vp9_opus)), "null");
  EXPECT_EQ(probed(dir.write("x.mkv", ebml_start("webm") + voids + el(0xEC, "") + vp9_opus)),
            "null")
      << "the walk stops after 256 top-level elements";
}

// Covers box order, the three ways to write a box size, the mapping of codec codes, and damage
// that must end in "null" or in missing dimensions.
TEST(ProbeBytes, Mp4Shapes) {
  TempDir dir;
  // The mvhd box gives the walk something inside moov that it must step over to reach the tracks.
  const std::string av = box(
      "moov", {box("mvhd", std::string(100, '\0')), trak("vide", "avc1", visual_entry(1280, 720)),
               trak("soun", "mp4a", mp4a_entry(0x40))});
  const std::string av_json =
      R"({"container":"mp4","video":["h264"],"audio":["aac"],"width":1280,"height":720})";
  struct Case {
    std::string name, bytes, expected;
  };
  // A size field of 1 means that an 8-byte size follows the type and counts the 16 header bytes,
  // here 316; 0 means that the box runs to the end of the file. The 0xE0 flags put all three
  // optional fields before the audio configuration, which must still be found. An mp4a entry with
  // no configuration counts as aac. A video entry of 27 bytes is one short of the height at
  // offsets 26 and 27, so the codec is kept and both dimensions are null.
  const std::vector<Case> cases = {
      {"moov first", ftyp("isom") + av, av_json},
      {"moov after mdat", ftyp("isom") + box("mdat", std::string(5000, 'x')) + av, av_json},
      {"QuickTime", ftyp("qt  ") + av,
       R"({"container":"mov","video":["h264"],"audio":["aac"],"width":1280,"height":720})"},
      {"no ftyp", box("free", "") + av, av_json},
      {"64-bit box size",
       ftyp("isom") + be_bytes(1, 4) + "mdat" + be_bytes(16 + 300, 8) + std::string(300, 'x') + av,
       av_json},
      {"moov running to the end", ftyp("isom") + be_bytes(0, 4) + av.substr(4), av_json},
      {"codes",
       ftyp("isom") +
           box("moov",
               {trak("vide", "hev1", visual_entry(3840, 2160)),
                trak("vide", "mp4v", visual_entry(1, 2)),
                trak("soun", "mp4a", mp4a_entry(0x6B, 0xE0)),
                trak("soun", "mp4a", mp4a_entry(0x69)), trak("soun", "mp4a", mp4a_entry(0x22)),
                trak("soun", "mp4a", std::string(28, '\0')),
                trak("soun", "sowt", std::string(28, '\0')), trak("soun", " AB ", ""),
                trak("text", "tx3g", ""), trak("vide", "XyZw", "")}),
       R"({"container":"mp4","video":["hevc","mpeg4","xyzw"],)"
       R"("audio":["mp3","mp3","aac","aac","pcm","ab"],"width":3840,"height":2160})"},
      {"short video entry",
       ftyp("isom") + box("moov", {trak("vide", "avc1", std::string(27, '\0'))}),
       R"({"container":"mp4","video":["h264"],"audio":[],"width":null,"height":null})"},
      {"no tracks", ftyp("isom") + box("moov", ""),
       R"({"container":"mp4","video":[],"audio":[],"width":null,"height":null})"},
      {"box smaller than its header", ftyp("isom") + be_bytes(4, 4) + "free" + av, "null"},
      {"moov larger than the file", ftyp("isom") + be_bytes(64 << 20, 4) + "moov" + "tiny", "null"},
      {"no moov", ftyp("isom") + box("mdat", "xxxx"), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(probed(dir.write("x.mp4", c.bytes)), c.expected) << c.name;
  }

  std::string frees;
  // After 1023 fillers moov is box 1024 and is still read; with one more it is box 1025 and is
  // not. The file may start with "free" because the sniff accepts that type.
  for (int i = 0; i < 1023; ++i) frees += box("free", "");
  EXPECT_EQ(probed(dir.write("x.mp4", frees + av)), av_json);
  EXPECT_EQ(probed(dir.write("x.mp4", frees + box("free", "") + av)), "null")
      << "the walk stops after 1024 top-level boxes";
}

TEST(ProbeBytes, NothingFromWhatIsNoVideo) {
  TempDir dir;
  // Eleven bytes are one short of the sniff, so the probe gives up although the type is a known
  // one. The literal is split because the f of "ftyp" would otherwise be taken as part of the \x08
  // escape.
  EXPECT_EQ(probed(dir.write("short.mp4", std::string("\0\0\0\x08"
                                                      "ftyp\0\0\0",
                                                      11))),
            "null");
  EXPECT_EQ(probed(dir.write("notes.mkv", "Some notes, not a video at all.\n")), "null");
  EXPECT_EQ(probed(dir.write("empty.webm", "")), "null");
  // A folder can be opened for reading, so it is the regular-file check that turns it away.
  EXPECT_EQ(probed(dir.path().string()), "null") << "a folder";
  EXPECT_EQ(probed(dir / "missing.mkv"), "null");
  // The length of 12 keeps the NUL and what follows it in the path.
  EXPECT_EQ(probed(std::string("/tmp/a\0b.mkv", 12)), "null");
}

// No process writes to this FIFO, so a blocking open would wait for ever. The probe runs on its
// own thread to let the test measure the wait and fail instead of hanging.
TEST(ProbeBytes, FifoAnswersAtOnce) {
  TempDir dir;
  const std::string fifo = dir / "x.mkv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto answer = std::async(std::launch::async, [&] { return probed(fifo); });
  const bool in_time = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // A future from std::async waits for its thread when it is destroyed, so a stuck probe has to be
  // released before the test can finish.
  if (!in_time) {
    // Unblock a probe stuck in open() so that the test can end.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  EXPECT_TRUE(in_time);
  EXPECT_EQ(answer.get(), "null");
}

TEST(ProbeBytes, ShortFileClaimingAHugeMoovAllocatesNothing) {
  TempDir dir;
  // The box claims 64 MiB with its header, so its payload is 8 bytes under kPayloadLimit. Only the
  // comparison with what the file has left can refuse it before the buffer is allocated.
  const std::string path = dir.write("x.mp4", ftyp("isom") + be_bytes(64 << 20, 4) + "moovtiny");
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(probed(path), "null");
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  // Linux gives ru_maxrss in kilobytes, so the bound is 16 MiB, a quarter of what the box claims.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "kilobytes of peak growth";
}

// The large files are made with truncate, which extends them with a hole, so they take up little
// disk space on file systems that support holes. The byte counter then shows whether the probe
// skipped the content or read it.
TEST(ProbeBytes, SparseFilesAreWalkedNotRead) {
  TempDir dir;
  const std::string av = box("moov", {trak("vide", "avc1", visual_entry(1920, 1080))});
  // 4 GiB of media data before the track table.
  {
    // 4 GiB does not fit in a 32-bit size field, so the box uses the 64-bit form, and its size
    // includes the 16 header bytes.
    const std::string head =
        ftyp("isom") + be_bytes(1, 4) + "mdat" + be_bytes(16 + (4ull << 30), 8);
    const std::string path = dir.write("big.mp4", head);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(head.size() + (4ull << 30))), 0);
    // Append mode puts the track table after the hole, exactly where the mdat box ends.
    std::ofstream(path, std::ios::binary | std::ios::app) << av;
    const auto start = bytes_read();
    EXPECT_EQ(probed(path),
              R"({"container":"mp4","video":["h264"],"audio":[],"width":1920,"height":1080})");
    // One MiB leaves ample room for the box headers, the track table and the counter's own reads,
    // but not for the media data.
    EXPECT_LT(bytes_read() - start, 1u << 20);
  }
  // A track table just over 64 MiB is not read.
  {
    // The payload is one byte over kPayloadLimit and the file really is that long, so the limit
    // alone has to refuse it.
    const std::string head = ftyp("isom") + be_bytes(8 + (64u << 20) + 1, 4) + "moov";
    const std::string path = dir.write("huge-moov.mp4", head);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(head.size() + (64u << 20) + 1)), 0);
    const auto start = bytes_read();
    EXPECT_EQ(probed(path), "null");
    EXPECT_LT(bytes_read() - start, 1u << 20);
  }
  // An ftyp too short for a brand: the next box's size bytes are not taken for one.
  {
    // The ftyp box is 8 bytes with no payload, so offset 8, where a brand would be, holds the size
    // of the next box. Its bytes 71 74 20 20 spell the QuickTime brand "qt  ", and a probe that
    // took them for one would answer "mov" instead of "mp4".
    const std::string head = box("ftyp", "") + be_bytes(0x71742020, 4) + "free";
    const std::string path = dir.write("brandless.mp4", head);
    // The file is extended to cover the whole claimed size of the free box, so that the walk can
    // step over it and reach moov.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(8 + 0x71742020)), 0);
    std::ofstream(path, std::ios::binary | std::ios::app) << av;
    EXPECT_EQ(probed(path),
              R"({"container":"mp4","video":["h264"],"audio":[],"width":1920,"height":1080})");
  }
}

}  // namespace
