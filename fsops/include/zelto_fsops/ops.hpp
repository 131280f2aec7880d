// The file primitives that running, undoing and recovering a plan rest on. They keep no
// state, start no threads, never replace an existing entry, never follow a link inside a
// tree, walk trees without recursion, and report every failure as a value. A path holding
// a NUL byte fails every call with kNulInPath.
#pragma once

#include "zelto_fsops/error.hpp"
#include "zelto_fsops/path_json.hpp"

#include <zelto_base/blake3.hpp>
#include <zelto_platform/files.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_fsops::ops {

using Result = std::expected<void, Error>;
using Digest = zelto_base::blake3::Digest;

// ---- names and places ----------------------------------------------------------------

// Where a copying step parks its original: <source folder>/.zelto-hold/<plan>-<seq>/<name>.
// A plan id that could not be a single folder name (not ^[A-Za-z0-9_-]{1,128}$) is refused.
std::expected<Path, Error> hold_path(const Path& src, std::string_view plan_id, std::uint64_t seq);

// The path joined to the process's current folder when relative, without resolving links;
// the empty path fails with "cannot make an empty path absolute".
std::expected<Path, Error> absolute(const Path& p);

// p with its last name replaced by ".{name}.zelto-case" / ".{name}.zelto-restore" /
// ".{name}.zelto-move" (where a move back across volumes gathers its copy before it takes
// the name). A name too long to carry the prefix and suffix within 255 bytes is replaced by
// ".zelto-{hash of the name}" with the suffix.
Path case_temp(const Path& p);
Path restore_temp(const Path& p);
Path move_temp(const Path& p);
// True for the names of restore and move temporaries: half-made copies of our own that can
// always be dropped, since the entry they copy still exists. Case temporaries are not among
// them: one holds the entry itself.
bool our_temp_name(std::string_view name);

// The path as text, "\" read as "/", in Unicode lower case.
std::string fold_name(const Path& p);
// True when a and b differ (component by component) but only in letter case.
bool case_only(const Path& a, const Path& b);
// True when p's own letters are listed in its folder.
bool exact_name(const Path& p);
// True when b is another spelling of the entry a on a case-insensitive volume.
bool same_entry(const Path& a, const Path& b);
// True when a exists and leads (following links) to the entry b leads to.
bool same_target(const Path& a, const Path& b);
bool is_empty_dir(const Path& p);

// ---- made folders, removals, links ---------------------------------------------------

// Appends the missing folders from `folder` upwards, shallowest first, that are not in
// `made` yet. Creates nothing.
void missing_parents(const Path& folder, std::vector<Path>& made);
// Removes the listed folders that are empty, deepest first; never fails.
void remove_made(const std::vector<Path>& made);

Result remove_empty_dir(const Path& p);
// Unlinks a symbolic link; anything else there (a file or folder the user put in its place)
// fails with "링크가 아닙니다: {}" and stays.
Result remove_link(const Path& p);
// A folder with everything in it (links removed, never followed); anything else unlinked.
Result remove_tree(const Path& p);
// Creates the link's missing parent folders; the target must exist (following links).
Result make_link(const Path& link, const Path& target);

// Renames without replacing anything: "이미 있습니다: {}" when `to` is taken (unless it is
// `from` spelled in other letter case), and names differing only in case go through
// case_temp(from).
Result rename_checked(const Path& from, const Path& to);

// ---- copying and verifying -----------------------------------------------------------

// One regular file copied: the source as it was when copied, and its copy.
struct CopyPair {
  Path src;
  Path dst;
  zelto_platform::files::Meta source;
};

// A folder or link copied: its source and where it was made.
struct Copied {
  Path src;
  Path dst;
};

// Everything copy_tree made, so that a move syncs and then removes exactly what was copied.
struct CopyLog {
  std::vector<CopyPair> files;   // in copy order
  std::vector<CopyPair> linked;  // further names of a file copied once, linked to its copy
  std::vector<Copied> links;     // links recreated with the same text
  std::vector<Copied> folders;   // each before the folders inside it
};

// Copies a file, link or folder tree to `dst`, as `cp -a` would within the tree: links are
// recreated with the same text; files keep their holes, and names of one file stay names of
// one copy; files and the folders this copy makes keep their mode bits and times (an existing
// folder is merged into, as it is); nothing is ever replaced. Before anything is created, a
// FIFO, socket or device anywhere in the tree fails the copy, and so does a `dst` at or below
// `src`, as written or once resolved ("대상이 원본 안에 있습니다: {}"). The first error ends
// the copy; what was copied stays. System errors name the path they failed on.
Result copy_tree(const Path& src, const Path& dst, CopyLog& log);

std::expected<Digest, Error> file_digest(const Path& p);

struct VerifyOutcome {
  enum class Kind : std::uint8_t { equal, differs, failed };
  Kind kind = Kind::equal;
  Path differs;  // Kind::differs: the first copy whose digest is not its source's
  Error error;   // Kind::failed

  static VerifyOutcome equal() { return {}; }
  static VerifyOutcome failed(Error e) { return {Kind::failed, {}, std::move(e)}; }
  static VerifyOutcome differing(Path copy) { return {Kind::differs, std::move(copy), {}}; }
  bool ok() const { return kind == Kind::equal; }
};

// copy_tree, then every copy and every folder made synced to the device, then every copy
// compared with its source by digest. Nothing is removed on a mismatch or an error.
VerifyOutcome copy_verified(const Path& src, const Path& dst);

// Renames; across volumes copies, syncs and verifies, then removes exactly what was
// copied: a source file changed since its copy fails the move ("검증 실패: {}") and stays,
// and an entry that appeared meanwhile keeps its folder and fails the move.
VerifyOutcome move_path(const Path& src, const Path& dst);

// move_path for undo and recovery: across volumes the copy is gathered under move_temp(dst)
// and takes its name only once whole and verified, so that whenever both ends exist every
// file at either end is complete (the source is only ever missing files, never holding
// half of one). A staging copy left by an earlier attempt is removed first.
VerifyOutcome move_staged(const Path& src, const Path& dst);

// The error of an outcome that is not equal: "검증 실패: {}" for a differing copy.
Error verify_error(const VerifyOutcome& outcome);

// True when the trees at a and b hold the same entries: the same names and types, links
// with the same text, files with the same size and BLAKE3 digest (links never followed).
// Anything that cannot be read counts as a difference.
bool same_tree(const Path& a, const Path& b);

// True when everything in the tree at a is also in the tree at b, the same (names, types,
// link texts, file digests); b may hold more. Our own restore and move temporaries in a are
// passed over.
bool covered(const Path& a, const Path& b);

// Completes the partial tree at `to` from the complete one at `from`, file by file,
// leaving what is at `to` untouched: each missing file is copied to restore_temp (replacing
// a stale one), compared by digest and only then renamed into place; our own temporaries in
// `from` are passed over; missing links are made again with the same text, missing folders
// get their originals' modes and times, and a missing name of a hard-linked file becomes a
// name of the one still in place when that holds the same.
Result restore_verified(const Path& from, const Path& to);

}  // namespace zelto_fsops::ops
