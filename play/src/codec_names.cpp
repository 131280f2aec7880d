/*
 * Turns Matroska codec ids and MP4 sample entry codes into short codec names through constant
 * tables. The two Matroska functions try an exact table, then a prefix table, then fall back to
 * the id in lower case. The two MP4 functions try an exact table, then fall back to the trimmed,
 * lower-cased code. An unknown codec therefore still yields a name instead of an error.
 */
#include "codec_names.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>

#include <array>
#include <span>
#include <utility>

namespace zelto_play::probe {

namespace {

using zelto_base::text::ascii_lower;

using Row = std::pair<std::string_view, std::string_view>;

// Whole ids, matched with their letter case. The AVC row has to be found before the prefix table
// is tried, whose "V_MPEG4/ISO/" row would otherwise name it mpeg4.
constexpr auto kMatroskaVideo = std::to_array<Row>({
    {"V_AV1", "av1"},
    {"V_VP8", "vp8"},
    {"V_VP9", "vp9"},
    {"V_MPEG1", "mpeg1video"},
    {"V_MPEG2", "mpeg2video"},
    {"V_THEORA", "theora"},
    {"V_PRORES", "prores"},
    {"V_MPEG4/ISO/AVC", "h264"},
    {"V_MPEGI/ISO/VVC", "vvc"},
    {"V_MS/VFW/FOURCC", "vfw"},
    {"V_MPEGH/ISO/HEVC", "hevc"},
});
constexpr auto kMatroskaVideoPrefix = std::to_array<Row>({
    {"V_MPEG4/ISO/", "mpeg4"},
    {"V_REAL/", "realvideo"},
});

constexpr auto kMatroskaAudio = std::to_array<Row>({
    {"A_AC3", "ac3"},
    {"A_AC3/BSID9", "ac3"},
    {"A_AC3/BSID10", "ac3"},
    {"A_EAC3", "eac3"},
    {"A_OPUS", "opus"},
    {"A_FLAC", "flac"},
    {"A_ALAC", "alac"},
    {"A_TRUEHD", "truehd"},
    {"A_VORBIS", "vorbis"},
    {"A_MPEG/L3", "mp3"},
    {"A_MPEG/L2", "mp2"},
});
// Families whose ids carry a profile or sample format after a shared start. "A_AAC" has no slash,
// so both the bare id and "A_AAC/MPEG4/LC" give aac.
constexpr auto kMatroskaAudioPrefix = std::to_array<Row>({
    {"A_AAC", "aac"},
    {"A_DTS", "dts"},
    {"A_PCM/", "pcm"},
    {"A_REAL/", "realaudio"},
});

// Keys are full four-byte codes, padding and letter case included: "raw " matches with its
// trailing space, "raw" does not.
constexpr auto kMp4Audio = std::to_array<Row>({
    {".mp3", "mp3"},    {"Opus", "opus"},   {"fLaC", "flac"},   {"alac", "alac"}, {"ac-3", "ac3"},
    {"ec-3", "eac3"},   {"dtsc", "dts"},    {"dtse", "dts"},    {"dtsh", "dts"},  {"dtsl", "dts"},
    {"mlpa", "truehd"}, {"samr", "amr_nb"}, {"sawb", "amr_wb"}, {"lpcm", "pcm"},  {"raw ", "pcm"},
    {"sowt", "pcm"},    {"twos", "pcm"},    {"in24", "pcm"},    {"in32", "pcm"},  {"fl32", "pcm"},
    {"fl64", "pcm"},    {"mp4a", "aac"},
});

constexpr auto kMp4Video = std::to_array<Row>({
    {"avc1", "h264"},       {"avc3", "h264"},       {"hvc1", "hevc"},       {"hev1", "hevc"},
    {"dvh1", "hevc"},       {"dvhe", "hevc"},       {"av01", "av1"},        {"vp08", "vp8"},
    {"vp09", "vp9"},        {"vvc1", "vvc"},        {"vvi1", "vvc"},        {"mp4v", "mpeg4"},
    {"mp2v", "mpeg2video"}, {"m2v1", "mpeg2video"}, {"xdv1", "mpeg2video"}, {"xdvc", "mpeg2video"},
    {"apch", "prores"},     {"apcn", "prores"},     {"apco", "prores"},     {"apcs", "prores"},
    {"ap4h", "prores"},     {"ap4x", "prores"},     {"jpeg", "mjpeg"},      {"mjpa", "mjpeg"},
    {"mjpb", "mjpeg"},      {"h263", "h263"},       {"s263", "h263"},
});

// The result points into a table with static lifetime. Binding each row by reference is what keeps
// it valid; a copied row would die with the loop.
const std::string_view* exact(std::span<const Row> rows, std::string_view id) {
  for (const auto& [from, to] : rows) {
    if (from == id) return &to;
  }
  return nullptr;
}

// The first match wins. No key in a prefix table starts another key there, so row order is free; a
// longer key added beside its own prefix would have to come first.
const std::string_view* prefix(std::span<const Row> rows, std::string_view id) {
  for (const auto& [from, to] : rows) {
    if (id.starts_with(from)) return &to;
  }
  return nullptr;
}

// Four bytes as text, trimmed at both ends and lower-cased.
std::string code_text(std::string_view code) {
  std::string s = zelto_base::path_text::lossy(code);
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && space(s.back())) s.pop_back();
  std::size_t start = 0;
  while (start < s.size() && space(s[start])) ++start;
  return ascii_lower(std::string_view(s).substr(start));
}

}  // namespace

// An empty id matches no row and comes back empty, so a track without a CodecID still takes its
// place in the list.
std::string matroska_video_name(std::string_view codec_id) {
  if (const auto* n = exact(kMatroskaVideo, codec_id)) return std::string(*n);
  if (const auto* n = prefix(kMatroskaVideoPrefix, codec_id)) return std::string(*n);
  return ascii_lower(codec_id);
}

std::string matroska_audio_name(std::string_view codec_id) {
  if (const auto* n = exact(kMatroskaAudio, codec_id)) return std::string(*n);
  if (const auto* n = prefix(kMatroskaAudioPrefix, codec_id)) return std::string(*n);
  return ascii_lower(codec_id);
}

std::string mp4_video_name(std::string_view code) {
  if (const auto* n = exact(kMp4Video, code)) return std::string(*n);
  return code_text(code);
}

std::string mp4_audio_name(std::string_view code) {
  if (const auto* n = exact(kMp4Audio, code)) return std::string(*n);
  return code_text(code);
}

}  // namespace zelto_play::probe
