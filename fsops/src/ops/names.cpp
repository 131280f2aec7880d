/*
 * Derives paths from other paths and answers whether two spellings mean the same entry on disk.
 * The path arithmetic works on text alone, while make_folders, absolute, exact_name, same_entry,
 * same_target and is_empty_dir ask the file system. Temporary and holding names are computed from
 * their inputs without being stored, so the same path, plan and step give the same name again
 * later. Case handling builds on fold_name: case_only compares folded text, and same_entry then
 * checks the disk.
 */
#include "common.hpp"

#include "zelto_fsops/plan.hpp"

#include <zelto_base/path_parts.hpp>

#include <zelto_base/blake3.hpp>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace zelto_fsops::ops {

using namespace detail;
namespace parts = zelto_base::path_parts;

namespace detail {

// Yields "/a" for "/a/b", "/" for "/a" and the empty path for a bare "a". Only "/" and a path
// without components have no parent, so loops that climb must stop at both nullopt and an empty
// path.
std::optional<Path> parent_of(const Path& p) {
  const auto comps = parts::components(p.native());
  if (comps.empty() || (comps.size() == 1 && comps[0] == "/")) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i + 1 < comps.size(); ++i) {
    if (!out.empty() && out != "/") out.push_back('/');
    out.append(comps[i]);
  }
  return Path(out);
}

Result make_folders(const Path& folder) {
  if (folder.empty()) return {};
  std::vector<Path> missing;
  std::optional<Path> at = folder;
  while (at && !at->empty()) {
    auto m = files::lstat(*at);
    if (m) {
      if (m->type != files::Type::folder) {
        // A link to a folder is followed, as mkdir -p does.
        auto followed = files::stat(*at);
        if (!followed || followed->type != files::Type::folder)
          return std::unexpected(sys(ENOTDIR, *at));
      }
      break;
    }
    // Only a missing entry may be created; another error, such as denied access, ends the climb.
    if (m.error() != ENOENT) return std::unexpected(sys(m.error(), *at));
    missing.push_back(*at);
    at = parent_of(*at);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    auto r = files::make_dir(*it, 0777);
    // EEXIST is accepted because someone else may have made the folder since the lstat above.
    if (!r && r.error() != EEXIST) return std::unexpected(sys(r.error(), *it));
  }
  return {};
}

Result make_parent(const Path& p) {
  const auto parent = parent_of(p);
  if (!parent) return {};
  return make_folders(*parent);
}

// With prefix "." and suffix ".zelto-case", /d/a.txt becomes /d/.a.txt.zelto-case. A path that has
// no file name gets the new name joined inside it.
Path sibling_named(const Path& p, std::string_view prefix, std::string_view suffix) {
  const std::string_view text = p.native();
  const auto name = parts::file_name(text);
  const std::string folder(parts::before_name(text).value_or(std::string_view()));
  std::string last(prefix);
  last += name ? std::string(*name) : std::string();
  last += suffix;
  if (!name) return Path(parts::join(text, last));
  return Path(folder + last);
}

}  // namespace detail

std::expected<Path, Error> hold_path(const Path& src, std::string_view plan_id, std::uint64_t seq) {
  // A valid id holds no slash or dot, so it cannot add a path component or climb out of the
  // holding folder.
  if (!valid_plan_id(plan_id)) {
    return std::unexpected(
        Error::other("계획 식별자가 올바르지 않습니다: " + zelto_base::path_text::lossy(plan_id)));
  }
  const std::string_view text = src.native();
  const auto name = parts::file_name(text);
  const auto folder = parent_of(src).value_or(src);
  std::string step(plan_id);
  step += "-" + std::to_string(seq);
  // For /d/a.txt, plan p1 and seq 3 this gives /d/.zelto-hold/p1-3/a.txt; the seq keeps steps of
  // one plan that hold equal names apart.
  std::string out = parts::join(parts::join(folder.native(), ".zelto-hold"), step);
  return Path(parts::join(out, name ? *name : std::string_view()));
}

std::expected<Path, Error> absolute(const Path& p) {
  if (p.empty()) return std::unexpected(Error::other("cannot make an empty path absolute"));
  if (p.is_absolute()) return p;
  std::error_code ec;
  Path here = std::filesystem::current_path(ec);
  if (ec) return std::unexpected(Error::system(ec.value()));
  return Path(parts::join(here.native(), p.native()));
}

namespace {

// ".{name}{suffix}" beside p; a name too long for that (NAME_MAX is 255 bytes) is replaced by
// a hash of its bytes, so a temporary can always be made where its entry can.
Path temp_beside(const Path& p, std::string_view suffix) {
  constexpr std::size_t kNameMax = 255;
  const auto name = parts::file_name(p.native());
  // The leading dot counts too: with the 14 bytes of ".zelto-restore", a 240-byte name just fits
  // (1 + 240 + 14 = 255) and a 241-byte one is hashed.
  if (!name || 1 + name->size() + suffix.size() <= kNameMax) return sibling_named(p, ".", suffix);
  const auto digest = zelto_base::blake3::hash(*name);
  const std::string hashed =
      ".zelto-" + zelto_base::blake3::hex(std::span(digest).first(16)) + std::string(suffix);
  const std::string folder(parts::before_name(p.native()).value_or(std::string_view()));
  return Path(folder + hashed);
}

}  // namespace

Path case_temp(const Path& p) {
  return temp_beside(p, ".zelto-case");
}

Path restore_temp(const Path& p) {
  return temp_beside(p, ".zelto-restore");
}

Path move_temp(const Path& p) {
  return temp_beside(p, ".zelto-move");
}

// Hashed names match as well, since temp_beside keeps the leading dot and the suffix on them.
bool our_temp_name(std::string_view name) {
  return name.starts_with(".") &&
         (name.ends_with(".zelto-restore") || name.ends_with(".zelto-move"));
}

std::string fold_name(const Path& p) {
  std::string text = zelto_base::path_text::lossy(p.native());
  std::replace(text.begin(), text.end(), '\\', '/');
  std::string out;
  // The root locale keeps the result independent of the user's language; Turkish rules would lower
  // "I" differently.
  icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

bool case_only(const Path& a, const Path& b) {
  if (parts::same(a.native(), b.native())) return false;
  return fold_name(a) == fold_name(b);
}

// Compares with the names the folder lists, because on a volume that folds case lstat finds an
// entry under any spelling.
bool exact_name(const Path& p) {
  const auto name = parts::file_name(p.native());
  const auto folder = parent_of(p);
  if (!name || !folder) return false;
  zelto_platform::DirReader reader;
  auto names = files::list(folder->empty() ? Path(".") : *folder, reader);
  if (!names) return false;
  return std::find(names->begin(), names->end(), *name) != names->end();
}

bool same_entry(const Path& a, const Path& b) {
  if (nul_in({&a, &b}) || !case_only(a, b)) return false;
  const auto ma = files::lstat(a);
  const auto mb = files::lstat(b);
  if (!ma || !mb || ma->dev != mb->dev || ma->ino != mb->ino) return false;
  // With a single link there is one name for the inode, so both spellings reach it. Folders and
  // files with several links need the listing: if b is listed as spelled, it is an entry of its
  // own.
  if (ma->type != files::Type::folder && ma->nlink == 1) return true;
  return !exact_name(b);
}

// stat follows links, so a link and what it points to compare equal; a dangling link on either
// side gives false.
bool same_target(const Path& a, const Path& b) {
  if (nul_in({&a, &b}) || !files::lstat(a)) return false;
  const auto ta = files::stat(a);
  const auto tb = files::stat(b);
  return ta && tb && ta->dev == tb->dev && ta->ino == tb->ino;
}

bool is_empty_dir(const Path& p) {
  const auto m = files::lstat(p);
  if (!m || m->type != files::Type::folder) return false;
  zelto_platform::DirReader reader;
  const auto names = files::list(p, reader);
  return names && names->empty();
}

}  // namespace zelto_fsops::ops
