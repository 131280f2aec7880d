// Turns the rolled-up tree into duplicate groups. Folders whose signatures, file counts and
// sizes agree, and big files of equal size, are only candidates: each is read again with
// the sampled digest as a cheap first cut, and what still agrees is read in full (several
// files at once) and kept only when every byte agrees. Names of one file (hard links) are
// one copy, and so are folders made of the same files. Larger folders come first, and a
// folder shown as a copy hides everything below it.
#pragma once

#include "zelto_dup/digest.hpp"
#include "zelto_dup/error.hpp"
#include "zelto_dup/group.hpp"
#include "zelto_dup/tree.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto_dup::compare {

// How a run reports and learns that it must stop.
class Progress {
 public:
  virtual ~Progress() = default;
  // The number of files the run expects to sample, told once before the first.
  virtual void expect(std::uint64_t files) = 0;
  // One file sampled or read in full, with the bytes read; true stops the run.
  virtual bool sampled(std::uint64_t bytes) = 0;
  // Whether the run must stop, asked while files are read in full, from any thread.
  virtual bool stopped() { return false; }
};

// Folder groups (in the order their candidates were examined), then file groups. Only a
// stop ends it with an error (interrupted); unreadable members are left out.
std::expected<std::vector<Group>, Error> run(const tree::Tree& tree, std::uint64_t threshold,
                                             const std::vector<bool>& inside, Progress& progress);

// The digest of a folder's contents: its regular files at their lower-cased relative paths
// with their sizes and file digests, in name order; links, special files, folder names
// and empty folders do not count. `digest_one` gives each file's digest; its error fails
// the folder.
struct Content {
  zelto_base::blake3::Digest digest{};
  std::uint64_t bytes = 0;
  std::uint64_t files = 0;
};
using FileDigester = std::function<std::expected<digest::FileDigest, Error>(const std::string&)>;
// Names are folded to lower case, so copies whose names differ only in case agree; with
// `exact_names` they enter as they are spelled, for uses where paths into the copy must
// keep working on a case-sensitive volume.
std::expected<Content, Error> folder_content(const std::string& path,
                                             const FileDigester& digest_one,
                                             bool exact_names = false);

// The last component when it is a plain name, else the whole path; as text.
std::string name_of(std::string_view path);

// Whether copy `a` comes before `b`: shorter path first, then by components.
bool order(const Copy& a, const Copy& b);
void sort_copies(std::vector<Copy>& copies);

// One entry of a folder listing: its name lower-cased as text, and its raw name.
using NamePair = std::pair<std::string, std::string>;
// By the text, then by the raw name, both as bytes; stable.
void sort_names(std::vector<NamePair>& names);

// Folder candidate lists: bytes descending, the smallest depth among the list ascending,
// the first folder ascending. `depth` holds one value per folder.
void sort_groups_by_size(std::vector<std::vector<std::uint32_t>>& lists, const tree::Tree& tree,
                         const std::vector<std::uint32_t>& depth);
// Big-file candidate lists by their first file.
void sort_groups_by_first(std::vector<std::vector<std::uint32_t>>& lists);

}  // namespace zelto_dup::compare
