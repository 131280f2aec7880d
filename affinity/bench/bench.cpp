// Micro-benchmarks of the folder judge and of the name tests.
#include "zelto_affinity/score.hpp"
#include "zelto_affinity/text.hpp"
#include "zelto_affinity/token.hpp"
#include "zelto_scan/kind.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace zelto_affinity;
constexpr std::uint64_t kMiB = 1048576;

// The mix fields of the input are spans and own no data, so the Mix they view is kept beside them.
// The path segments are held separately because the judge takes them as its own argument.
struct Fixture {
  zelto_scan::kind::Mix mix;
  score::FolderInput input;
  map::PathSegs segs;
};

// An album folder: 12 tracks, a cover and a cue sheet.
Fixture album() {
  Fixture f;
  for (int i = 1; i <= 12; ++i) {
    // Numbers below ten get a leading zero, so the names run from "01 - Track Title.flac" to "12 -
    // Track Title.flac".
    std::string name = (i < 10 ? "0" : "") + std::to_string(i) + " - Track Title.flac";
    // The size goes in twice: once to choose the kind, once as the bytes counted for it. Twelve
    // tracks add 360 MiB.
    f.mix.add(zelto_scan::kind::of(name, 30 * kMiB), 30 * kMiB);
    f.input.items.push_back({name, false});
  }
  f.input.items.push_back({"cover.jpg", false});
  f.input.items.push_back({"Album.cue", false});
  f.mix.add(zelto_scan::kind::Kind::image, kMiB);
  f.mix.add(zelto_scan::kind::Kind::playlist, 2000);
  f.input.path = "/home/ann/Music/Artist/Album (2019) [FLAC]";
  // An album has no child folders, so its subtree mix equals its own mix.
  f.input.subtree_mix = f.mix.entries();
  f.input.own_mix = f.mix.entries();
  // Made from the same path as the input, since the judge receives both and they must describe one
  // folder.
  f.segs = map::PathSegs::make(f.input.path);
  return f;
}

// A game install: 40 entries, three child folders with verdicts.
Fixture game() {
  Fixture f;
  const char* names[] = {"Game.exe",    "UnityPlayer.dll", "steam_api64.dll",  "GameAssembly.dll",
                         "baselib.dll", "D3D12",           "MonoBleedingEdge", "Game_Data"};
  for (const char* n : names) {
    // A name without a dot counts as a folder: D3D12, MonoBleedingEdge and Game_Data. Folders are
    // listed as items but add nothing to the kind mix.
    bool folder = std::string(n).find('.') == std::string::npos;
    f.input.items.push_back({n, folder});
    if (!folder) f.mix.add(zelto_scan::kind::of(n, 20 * kMiB), 20 * kMiB);
  }
  for (int i = 0; i < 32; ++i) {
    std::string n = "level" + std::to_string(i) + ".assets";
    f.input.items.push_back({n, false});
    f.mix.add(zelto_scan::kind::of(n, 50 * kMiB), 50 * kMiB);
  }
  // Each entry is files, bytes and verdict category: 1 is game, 8 is utility, and 255 is kNone, a
  // child without a sure or probable verdict.
  f.input.children = {{400, 3000 * kMiB, 1}, {12, 40 * kMiB, 255}, {3, kMiB, 8}};
  f.input.path = "D:/SteamLibrary/steamapps/common/Some Game";
  f.input.subtree_mix = f.mix.entries();
  f.input.own_mix = f.mix.entries();
  f.segs = map::PathSegs::make(f.input.path);
  return f;
}

// The classifier is built before the loop, so its setup stays out of the measured time.
void judge(benchmark::State& state, Fixture f) {
  score::Classifier classifier(map::AffinityMap::builtin());
  for (auto _ : state) {
    auto j = classifier.judge(f.input, f.segs);
    benchmark::DoNotOptimize(j);
  }
  // One iteration judges one folder, so the reported item rate is folders per second.
  state.SetItemsProcessed(state.iterations());
}

void BM_JudgeAlbum(benchmark::State& state) {
  judge(state, album());
}
void BM_JudgeGameFolder(benchmark::State& state) {
  judge(state, game());
}
// With no items, mixes or children, this shows the fixed cost of a judgement.
void BM_JudgeEmpty(benchmark::State& state) {
  Fixture f;
  f.input.path = "/data/empty";
  f.segs = map::PathSegs::make(f.input.path);
  judge(state, std::move(f));
}
BENCHMARK(BM_JudgeAlbum);
BENCHMARK(BM_JudgeGameFolder);
BENCHMARK(BM_JudgeEmpty);

void BM_BuiltinMaps(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(map::AffinityMap::builtin());
}
BENCHMARK(BM_BuiltinMaps);

// The token has blanks and capitals, so trimming and case folding are part of each measured call.
void BM_NameHasWord(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(token::name_has("My_Game_Files 2019", " GAME "));
}
// A Hangul token takes the substring test instead of the whole-word test.
void BM_NameHasHangul(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(token::name_has("내 게임 모음 2019", "게임"));
}
void BM_NameHasNonAsciiWord(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(token::name_has("Música Clásica", "música"));
}
// Token and name are prepared outside the loop, leaving only the test itself to compare with
// BM_NameHasWord.
void BM_TokenInPreparedName(benchmark::State& state) {
  token::Token t("game");
  token::Name n("My_Game_Files 2019");
  for (auto _ : state) benchmark::DoNotOptimize(t.in(n));
}
void BM_GlobMatch(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(token::glob_match("steam_api*.dll", "Steam_API64.dll"));
}
void BM_GlobMatchChars(benchmark::State& state) {
  auto p = text::chars("*.s0?e??*");
  auto n = text::chars("show.name.s01e02.1080p.web-dl.mkv");
  for (auto _ : state) benchmark::DoNotOptimize(token::glob_match_chars(p, n));
}
void BM_LowerNonAscii(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(text::lower("Ärger mit ΣΟΦΊΑ.MP3"));
}
BENCHMARK(BM_NameHasWord);
BENCHMARK(BM_NameHasHangul);
BENCHMARK(BM_NameHasNonAsciiWord);
BENCHMARK(BM_TokenInPreparedName);
BENCHMARK(BM_GlobMatch);
BENCHMARK(BM_GlobMatchChars);
BENCHMARK(BM_LowerNonAscii);

}  // namespace

BENCHMARK_MAIN();
