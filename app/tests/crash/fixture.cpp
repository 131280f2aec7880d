/*
 * Builds the trees that plans run on and describes them so that before and after can be compared.
 * Contents come from a seeded generator, so a seed gives the same bytes again; manifest turns a
 * tree into rows, and an empty answer from difference means two trees are equal. Holding folders
 * are passed over by manifest and leftovers. drop_holds has to run before a manifest is expected
 * to match, since folders that exist only to contain a hold would show up as extra rows.
 */
#include "fixture.hpp"

#include <zelto_base/blake3.hpp>

#include <sys/stat.h>

#include <fstream>
#include <random>

namespace zelto_crash {

namespace fs = std::filesystem;

namespace {

// A case-only rename of a name at the 255-byte limit: its temporary name must still fit.
const std::string kLongReport = "Report" + std::string(245, 'X') + ".TXT";
// 6 + 245 + 4 = 255 bytes, the same as the name above, with a difference in case alone.
const std::string kLongReportLower = "report" + std::string(245, 'x') + ".txt";

void write_random(const Path& p, std::size_t bytes, std::mt19937& rng) {
  fs::create_directories(p.parent_path());
  std::string data(bytes, '\0');
  for (auto& c : data) c = static_cast<char>(rng());
  std::ofstream(p, std::ios::binary) << data;
}

std::string hex(const zelto_base::blake3::Digest& d) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const auto b : d) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

bool holding(const fs::directory_entry& e) {
  return e.path().filename() == ".zelto-hold";
}

}  // namespace

// All files draw from one generator in turn, so adding, removing or resizing one changes the bytes
// of those after it.
void build_sources(const Path& src, std::uint32_t seed) {
  std::mt19937 rng(seed);
  for (int d = 0; d < 3; ++d) {
    for (int f = 0; f < 4; ++f) {
      write_random(
          src / "album" / ("disc " + std::to_string(d)) / ("track" + std::to_string(f) + ".flac"),
          24 * 1024 + rng() % 4096, rng);
    }
  }
  write_random(src / "album/private/notes", 700, rng);
  ::chmod((src / "album/private").c_str(), 0700);
  // Relative and inside album, so the link still resolves after the whole folder has moved.
  fs::create_symlink("../disc 0/track0.flac", src / "album/private/first");
  write_random(src / "film.bin", 1 << 20, rng);
  write_random(src / "doc.pdf", 4096, rng);
  for (int f = 0; f < 6; ++f) {
    write_random(src / "photos" / ("IMG_" + std::to_string(f) + ".jpg"), 16 * 1024, rng);
  }
  fs::create_symlink("IMG_0.jpg", src / "photos/cover");
  std::ofstream(src / "photos/empty.txt").flush();
  fs::create_directories(src / "photos/none");
  write_random(src / "game/bin/game.exe", 64 * 1024, rng);
  write_random(src / "game/save/slot \"1\"\n", 2048, rng);
  write_random(src / "game/data/levels/one.pak", 48 * 1024, rng);
  fs::create_symlink("../bin/game.exe", src / "game/data/run");
  write_random(src / kLongReport, 900, rng);
  write_random(src / "notes.txt", 300, rng);
  write_random(src / "orig.bin", 8192, rng);
  fs::copy_file(src / "orig.bin", src / "dup.bin");
}

void build_big(const Path& root, std::size_t mib, std::uint32_t seed) {
  std::mt19937 rng(seed);
  constexpr std::size_t kFile = 512 * 1024;
  std::vector<std::uint32_t> data(kFile / 4);
  // Two files to a MiB and 32 to a folder: 20 MiB gives 40 files, chunk0 to chunk31 in part 0 and
  // chunk32 to chunk39 in part 1.
  for (std::size_t i = 0; i < mib * 2; ++i) {
    const Path p =
        root / ("part " + std::to_string(i / 32)) / ("chunk" + std::to_string(i) + ".bin");
    fs::create_directories(p.parent_path());
    for (auto& w : data) w = rng();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), kFile);
  }
}

Manifest manifest(const Path& root) {
  Manifest out;
  // A root that is missing, or an empty path, gives an empty manifest instead of an exception.
  if (!fs::exists(fs::symlink_status(root))) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
    if (holding(*it)) {
      it.disable_recursion_pending();
      continue;
    }
    struct stat st {};
    ::lstat(it->path().c_str(), &st);
    std::string row = std::to_string(st.st_mode);
    if (S_ISREG(st.st_mode)) {
      auto d = zelto_base::blake3::file_digest(it->path());
      row += " " + std::to_string(st.st_size) + " " + (d ? hex(*d) : "unreadable");
    } else if (S_ISLNK(st.st_mode)) {
      row += " -> " + fs::read_symlink(it->path()).native();
    }
    // Cuts the root off but keeps the slash after it: /a/src/x under /a becomes /src/x. drop_holds
    // builds its lookups in `want` the same way, so the two must change together.
    out[it->path().native().substr(root.native().size())] = row;
  }
  return out;
}

std::string difference(const Manifest& want, const Manifest& got) {
  std::string out;
  for (const auto& [path, row] : want) {
    auto it = got.find(path);
    if (it == got.end()) {
      out += "  missing " + path + "\n";
    } else if (it->second != row) {
      out += "  changed " + path + ": " + row + " -> " + it->second + "\n";
    }
  }
  for (const auto& [path, row] : got) {
    if (!want.contains(path)) out += "  extra " + path + " " + row + "\n";
  }
  return out;
}

std::vector<Path> leftovers(const Path& root) {
  std::vector<Path> out;
  if (!fs::exists(root)) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
    if (holding(*it)) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string name = it->path().filename().native();
    if (name.ends_with(".zelto-case") || name.ends_with(".zelto-restore") ||
        name.ends_with(".zelto-move"))
      out.push_back(it->path());
  }
  return out;
}

std::size_t drop_holds(const Path& root, const Manifest& want) {
  std::vector<Path> holds;
  if (!fs::exists(root)) return 0;
  // The holding folders are only gathered during the walk and removed afterwards, since deleting
  // entries under a running iterator could upset it.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
    if (holding(*it)) {
      holds.push_back(it->path());
      it.disable_recursion_pending();
    }
  }
  std::size_t entries = 0;
  for (const auto& h : holds) {
    for (auto it = fs::recursive_directory_iterator(h); it != fs::end(it); ++it) ++entries;
    fs::remove_all(h);
    // Climbs from each hold while the folder is empty, and stops at root, at the first folder with
    // content or at one listed in `want`. After dst/films/.zelto-hold goes, an empty films is
    // removed too, while dst stays if `want` has /dst.
    for (Path up = h.parent_path(); up != root && fs::is_empty(up); up = up.parent_path()) {
      if (want.contains(up.native().substr(root.native().size()))) break;
      fs::remove(up);
    }
  }
  return entries;
}

// The order counts: the kill harness picks steps by position when it traces only some of them, 0
// for the album move, 4 for the linked copy of game and 5 for the case-only rename. An operation
// inserted before these would shift them.
std::vector<zelto_fsops::Op> every_kind(const Path& src, const Path& dst, const Path& hold) {
  using zelto_fsops::Mode;
  using zelto_fsops::Relocate;
  return {
      Relocate{Mode::Move, src / "album", dst / "music/album"},
      Relocate{Mode::MoveAndLink, src / "film.bin", dst / "films/film.bin"},
      Relocate{Mode::LinkOnly, src / "doc.pdf", dst / "links/doc.pdf"},
      Relocate{Mode::CopyVerify, src / "photos", dst / "copies/photos"},
      Relocate{Mode::CopyVerifyAndLink, src / "game", dst / "games/game"},
      zelto_fsops::Rename{src / kLongReport, kLongReportLower},
      zelto_fsops::Rename{src / "notes.txt", "notes-old.txt"},
      zelto_fsops::ReplaceWithLink{src / "dup.bin", hold / "dup.bin", src / "orig.bin"},
  };
}

}  // namespace zelto_crash
