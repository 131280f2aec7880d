// The probe on files that ffmpeg makes at test time, checked against what ffprobe reads
// from the same files.
#include "temp_dir.hpp"
#include "zelto_play/probe.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

namespace {

using zelto_play::probe::probe;
using zelto_play_test::TempDir;

struct Fixture {
  // Doubles as the file name in the shared folder, so it must be unique: ffmpeg runs with -y and
  // would overwrite an earlier clip. Its extension picks the container unless the options hold -f.
  const char* name;
  const char* container;  // what the probe must call it
  // The -map numbers count the inputs given in SetUpTestSuite: 0 is the 64x48 picture, 1 the tone,
  // 2 the 96x80 picture.
  const char* ffmpeg;     // output options
};

// Tiny clips: a 64x48 (or other) test picture and a tone, a fraction of a second long.
const Fixture kFixtures[] = {
    {"vp9-opus.webm", "webm", "-map 0:v -map 1:a -c:v libvpx-vp9 -c:a libopus"},
    {"vp8-vorbis.webm", "webm", "-map 0:v -map 1:a -c:v libvpx -c:a libvorbis"},
    {"h264-aac.mkv", "matroska", "-map 0:v -map 1:a -c:v libx264 -c:a aac"},
    {"mpeg4-mp3.mkv", "matroska", "-map 0:v -map 1:a -c:v mpeg4 -c:a libmp3lame"},
    {"hevc-ac3.mkv", "matroska",
     "-map 0:v -map 1:a -c:v libx265 -x265-params log-level=none -c:a ac3"},
    {"theora-flac.mkv", "matroska", "-map 0:v -map 1:a -c:v libtheora -c:a flac"},
    {"audio-first.mkv", "matroska", "-map 1:a -map 0:v -c:v libx264 -c:a eac3"},
    {"h264-aac.mp4", "mp4", "-map 0:v -map 1:a -c:v libx264 -c:a aac"},
    {"faststart.mp4", "mp4", "-map 0:v -map 1:a -c:v libx264 -c:a aac -movflags +faststart"},
    {"hevc-ac3.mp4", "mp4",
     "-map 0:v -map 1:a -c:v libx265 -x265-params log-level=none -tag:v hvc1 -c:a ac3"},
    {"mpeg4-mp3.mp4", "mp4", "-map 0:v -map 1:a -c:v mpeg4 -c:a libmp3lame"},
    {"av1-opus.mp4", "mp4", "-map 0:v -map 1:a -c:v libaom-av1 -cpu-used 8 -c:a libopus"},
    {"two-videos.mp4", "mp4", "-map 0:v -map 2:v -map 1:a -c:v libx264 -c:a aac"},
    {"h264-pcm.mov", "mov", "-map 0:v -map 1:a -c:v libx264 -c:a pcm_s16le -f mov"},
    {"mjpeg.mov", "mov", "-map 0:v -c:v mjpeg -f mov"},
};

// Collects a shell command's standard output. The exit status is dropped and a failed start gives
// an empty string, so callers judge success by the result.
std::string run(const std::string& command) {
  // Closing the pipe waits for the command to end, so a clip is finished by the time this returns.
  std::unique_ptr<FILE, decltype(&::pclose)> pipe(::popen(command.c_str(), "r"), &::pclose);
  if (!pipe) return {};
  std::string out;
  char buf[4096];
  while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  return out;
}

// The codec names the probe uses for ffprobe's: every PCM variant is "pcm".
std::string our_name(const std::string& ffprobe_name) {
  return ffprobe_name.starts_with("pcm_") ? "pcm" : ffprobe_name;
}

class ProbeAgainstFfprobe : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // The generated sources have no end of their own. -t stands after the last input and so limits
    // the output: 0.3 s at 10 frames a second is about 3 frames.
    const std::string inputs =
        "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=frequency=440:sample_rate=48000 "
        "-f lavfi -i testsrc2=size=96x80:rate=10 -t 0.3 -pix_fmt yuv420p ";
    for (const auto& f : kFixtures) {
      const std::string cmd =
          "ffmpeg -v error -nostdin -y " + inputs + f.ffmpeg + " '" + (*dir_ / f.name) + "' 2>&1";
      const std::string out = run(cmd);
      ASSERT_TRUE(std::filesystem::exists(dir_->path() / f.name)) << cmd << "\n" << out;
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static TempDir* dir_;
};

TempDir* ProbeAgainstFfprobe::dir_ = nullptr;

TEST_F(ProbeAgainstFfprobe, EveryFixtureAgrees) {
  for (const auto& f : kFixtures) {
    SCOPED_TRACE(f.name);
    const std::string path = *dir_ / f.name;
    // With exceptions off, output that is no JSON gives a discarded value, which the is_object
    // check below turns into a test failure.
    const auto facts = nlohmann::json::parse(
        run("ffprobe -v error -show_entries stream=codec_type,codec_name,width,height "
            "-show_entries format=format_name -of json '" +
            path + "'"),
        nullptr, false);
    ASSERT_TRUE(facts.is_object());
    std::vector<std::string> video, audio;
    std::optional<std::uint32_t> width, height;
    for (const auto& s : facts["streams"]) {
      if (s["codec_type"] == "video") {
        video.push_back(our_name(s["codec_name"]));
        // Only the first video stream sets the size, while every stream adds its codec:
        // two-videos.mp4 expects two "h264" entries but 64x48, not 96x80.
        if (!width) width = s["width"].get<std::uint32_t>();
        if (!height) height = s["height"].get<std::uint32_t>();
      } else if (s["codec_type"] == "audio") {
        audio.push_back(our_name(s["codec_name"]));
      }
    }
    const std::string format = facts["format"]["format_name"];
    const std::string c = f.container;
    // ffprobe reports one list of names for related containers, such as "matroska,webm", so it can
    // only confirm the family. The exact container is checked against the fixture's own value.
    const std::string family = c == "webm" || c == "matroska" ? "matroska" : "mov";
    EXPECT_NE(format.find(family), std::string::npos) << format;

    const auto p = probe(path);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->container, f.container);
    EXPECT_EQ(p->video, video);
    EXPECT_EQ(p->audio, audio);
    // Both sides are optionals, so a size missing on one side only is a mismatch too.
    EXPECT_EQ(p->width, width);
    EXPECT_EQ(p->height, height);
  }
}

}  // namespace
