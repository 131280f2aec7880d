// A small scan view of /home/me, written out by hand, for the assistant's tests.
#pragma once

#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_scan/volumes.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelto_desktop_lib::ai_test {

inline constexpr std::uint64_t kScannedAt = 1'700'000'000;  // 2023-11-14
inline constexpr std::uint64_t kDay = 86400;

inline view::FolderView folder(const std::string& path, std::uint64_t total,
                               std::optional<std::uint64_t> newest, std::uint64_t files = 3) {
  view::FolderView f;
  f.path = path;
  f.name = path.substr(path.rfind('/') + 1);
  f.bytes = total / 2;
  f.total_bytes = total;
  f.files = files;
  f.newest = newest;
  f.state = "confirmed";
  return f;
}

// game: Old (400 days idle), New (modified after the scan); music: Music (no date), a
// second Music row; mixed: Stuff; children: Games, Music, Stuff and Empty without purpose.
inline view::ScanView sample_view() {
  view::ScanView v;
  v.root = "/home/me";
  v.total_bytes = 10000;
  v.other_bytes = 100;
  v.dirs = 9;
  v.files = 40;
  v.scanned_at = kScannedAt;

  view::CategoryView game;
  game.id = "game";
  game.bytes = 6000;
  game.folders = 2;
  game.hint = "move_and_link";
  game.chips = {"steam", "me"};
  game.top = {folder("/home/me/Games/Old", 4000, kScannedAt - 400 * kDay),
              folder("/home/me/Games/New", 2000, kScannedAt + 10)};
  view::CategoryView music;
  music.id = "music";
  music.bytes = 3000;
  music.folders = 1;
  music.hint = "move";
  music.chips = {"flac"};
  music.top = {folder("/home/me/Music", 3000, std::nullopt),
               folder("/home/me/Music/", 3000, std::nullopt)};  // the same folder again
  v.categories = {game, music};

  v.mixed = {folder("/home/me/Stuff", 900, kScannedAt - 3 * kDay)};
  v.children = {{"/home/me/Games", "Games", 6000, "game"},
                {"/home/me/Music", "Music", 3000, "music"},
                {"/home/me/Stuff", "Stuff", 900, std::nullopt},
                {"/home/me/Empty", "Empty", 0, std::nullopt}};
  return v;
}

inline std::vector<zelto_scan::volumes::Volume> sample_volumes() {
  using zelto_scan::volumes::VolumeKind;
  return {{"/", "root", "ext4", 500ULL << 30, 100ULL << 30, VolumeKind::fixed},
          {"/media/me/usb", "USB", "vfat", 64ULL << 30, 32ULL << 30, VolumeKind::removable},
          {"/net/share", "share", "nfs4", 0, 0, VolumeKind::network}};
}

}  // namespace zelto_desktop_lib::ai_test
