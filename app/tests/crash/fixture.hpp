// What the kill harness runs plans on: a source tree with every kind of entry, the plans
// that tidy it with every operation kind and relocation mode, and BLAKE3 manifests that
// show whether anything was lost or changed.
#pragma once

#include <zelto_fsops/plan.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zelto_crash {

using Path = std::filesystem::path;

// Files of several sizes (a large one among them), nested and private folders, links
// inside folders, names that need escaping, an empty file and an empty folder.
void build_sources(const Path& src, std::uint32_t seed);

// Relative path -> type, permission bits and, for a file, its size and BLAKE3 digest, for a
// link its text. Holding folders (".zelto-hold") are left out: what sits in them is what a
// crash set aside, and no original.
using Manifest = std::map<std::string, std::string>;
Manifest manifest(const Path& root);

// The rows of two manifests that differ, for the report.
std::string difference(const Manifest& want, const Manifest& got);

// Temporary names of the engine (".{name}.zelto-case", ".{name}.zelto-restore",
// ".{name}.zelto-move") anywhere outside holding folders.
std::vector<Path> leftovers(const Path& root);

// Removes every holding folder below root (what recovery parked there), for the next round,
// and then the folders that stayed only because they held one (a step's destination
// folders, which undo keeps while they are not empty), unless `want` lists them. Answers
// how many entries the holding folders held.
std::size_t drop_holds(const Path& root, const Manifest& want);

// A tree of about `mib` MiB of random data in files of 512 KiB, 32 to a folder, for moves
// across volumes that take long enough to be killed in the middle of a file.
void build_big(const Path& root, std::size_t mib, std::uint32_t seed);

// Every operation kind and relocation mode over the sources, into `dst` (the destinations'
// folders do not exist yet) with the replaced item held in `hold`.
std::vector<zelto_fsops::Op> every_kind(const Path& src, const Path& dst, const Path& hold);

}  // namespace zelto_crash
