/*
 * Reads folders into entries, either as one sorted listing or as a shallow search for media of one
 * kind. Both go through each_record for the raw directory records and entry() for turning a record
 * into an Entry. The list functions differ only in their limit, their progress callback and
 * whether names that are not UTF-8 are left out. Paths shown to the user may be lossy, so
 * descending into subfolders uses the raw bytes instead.
 */
#include "zelto_desktop_lib/browse/listing.hpp"

#include "zelto_desktop_lib/browse/kind_word.hpp"
#include "zelto_desktop_lib/browse/order.hpp"

#include <zelto_base/path_text.hpp>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace zelto_desktop_lib::browse {

namespace {

// The S_IFMT type of a record: from the directory entry, else from the entry's own status.
std::optional<std::uint32_t> type_of(const zelto_platform::DirRecord& rec,
                                     const std::optional<zelto_platform::EntryStatus>& status) {
  // The directory's own type is preferred, so an entry whose status cannot be read is still listed
  // when that type is known.
  switch (rec.type) {
    case DT_DIR:
      return S_IFDIR;
    case DT_REG:
      return S_IFREG;
    case DT_LNK:
      return S_IFLNK;
    case DT_FIFO:
      return S_IFIFO;
    case DT_SOCK:
      return S_IFSOCK;
    case DT_CHR:
      return S_IFCHR;
    case DT_BLK:
      return S_IFBLK;
    default:
      break;
  }
  // Reached for DT_UNKNOWN, which some file systems report for their entries.
  if (status) return status->mode & S_IFMT;
  return std::nullopt;
}

bool is_dot(std::string_view name) {
  return name == "." || name == "..";
}

// Whether an entry would be accepted, without reading more than it needs.
bool acceptable(int dir_fd, const zelto_platform::DirRecord& rec) {
  // Mirrors entry(), which drops a record only when neither the directory nor its status gives a
  // type. A known type therefore saves a stat call.
  if (rec.type != DT_UNKNOWN) return true;
  return zelto_platform::stat_at(dir_fd, rec.name.data()).has_value();
}

// Calls `on` for each record of the open folder (without "." and "..") until it returns
// false. A failed read ends the folder where it is.
template <class F>
void each_record(int dir_fd, F&& on) {
  zelto_platform::DirReader reader;
  for (;;) {
    auto batch = reader.next(dir_fd);
    if (!batch || batch->empty()) return;
    for (const auto& rec : *batch) {
      if (is_dot(rec.name)) continue;
      if (!on(rec)) return;
    }
  }
}

}  // namespace

void to_json(zelto_base::record::Json& j, const FolderListing& l) {
  j = zelto_base::record::Json::object();
  j["path"] = l.path;
  j["parent"] = zelto_base::record::opt_json(l.parent);
  j["entries"] = l.entries;
  j["more"] = l.more;
}

// Adds a slash only where one is needed: "/" and "a" give "/a", "/x" and "a" give "/x/a", and an
// empty folder gives "a".
std::string join(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

// Returns none only when the type cannot be found. A missing status alone leaves the size at 0 and
// `modified` unset.
std::optional<Entry> entry(int dir_fd, const zelto_platform::DirRecord& record,
                           std::string_view folder) {
  std::optional<zelto_platform::EntryStatus> status;
  if (auto st = zelto_platform::stat_at(dir_fd, record.name.data())) status = *st;
  const auto type = type_of(record, status);
  if (!type) return std::nullopt;

  Entry e;
  e.name = zelto_base::path_text::lossy(record.name);
  e.path = zelto_base::path_text::lossy(join(folder, record.name));
  if (*type == S_IFDIR) {
    e.is_dir = true;
    e.kind = "folder";
  } else {
    e.bytes = status ? status->size : 0;
    // The raw name is used for the kind, and the size must be set before this call because
    // file_kind takes it into account.
    e.kind = std::string(file_kind(record.name, e.bytes));
  }
  // `modified` is unsigned, so a time before 1970 is left unset instead of wrapping to a huge
  // number.
  if (status && status->has_mtime && status->mtime_sec >= 0) {
    e.modified = static_cast<std::uint64_t>(status->mtime_sec);
  }
  return e;
}

namespace {

// The first `limit` acceptable entries of `folder` in listing order. With `text_only`,
// entries whose name is not UTF-8 are passed over.
std::expected<Listed, std::error_code> read_listing(std::string_view folder,
                                                    const Progress& progress, std::size_t limit,
                                                    bool text_only) {
  auto fd = zelto_platform::open_dir(folder, true);
  if (!fd) return std::unexpected(std::error_code(fd.error(), std::system_category()));
  Listed out;
  each_record(fd->get(), [&](const zelto_platform::DirRecord& rec) {
    if (text_only && !zelto_base::path_text::is_utf8(rec.name)) return true;
    // The limit applies in the order the directory returns its records, since sorting happens only
    // after the scan. One further acceptable entry sets `more` and stops the scan; a folder with
    // exactly `limit` entries leaves it unset.
    if (out.entries.size() >= limit) {
      // Past the limit only one more acceptable entry is looked for.
      if (!acceptable(fd->get(), rec)) return true;
      out.more = true;
      return false;
    }
    auto e = entry(fd->get(), rec, folder);
    if (!e) return true;
    out.entries.push_back(std::move(*e));
    if (progress) progress(out.entries.size());
    return true;
  });
  sort_listing(out.entries);
  return out;
}

}  // namespace

std::expected<Listed, std::error_code> list_with(std::string_view folder,
                                                 const Progress& progress) {
  return read_listing(folder, progress, kListLimit, false);
}

// Leaves out names that are not UTF-8, unlike list_all; neither has a limit in practice or reports
// progress.
std::expected<std::vector<Entry>, std::error_code> list_whole(std::string_view folder) {
  auto listed = read_listing(folder, {}, std::numeric_limits<std::size_t>::max(), true);
  if (!listed) return std::unexpected(listed.error());
  return std::move(listed->entries);
}

std::expected<std::vector<Entry>, std::error_code> list_all(std::string_view folder) {
  auto listed = read_listing(folder, {}, std::numeric_limits<std::size_t>::max(), false);
  if (!listed) return std::unexpected(listed.error());
  return std::move(listed->entries);
}

// Uses the same cap as list_with but drops the `more` flag, so the caller cannot tell a cut
// listing from a full one.
std::expected<std::vector<Entry>, std::error_code> list(std::string_view folder) {
  auto listed = list_with(folder, {});
  if (!listed) return std::unexpected(listed.error());
  return std::move(listed->entries);
}

// Walks with an explicit stack instead of recursion. Matching files of a folder are added before
// anything from its subfolders, and the search stops as soon as `limit` is reached.
std::vector<Entry> media(std::string_view folder, std::string_view kind, std::size_t limit) {
  std::vector<Entry> found;
  // Needed because the limit is tested after an entry is added; without this a limit of 0 would
  // return one.
  if (limit == 0) return found;
  std::vector<std::pair<std::string, std::uint8_t>> stack;
  stack.emplace_back(std::string(folder), 0);
  while (!stack.empty()) {
    // The pair is moved into a local before the pop, which destroys the stack's element.
    auto [path, depth] = std::move(stack.back());
    stack.pop_back();
    auto fd = zelto_platform::open_dir(path, true);
    if (!fd) continue;
    std::vector<Entry> entries;
    // Runs parallel to `entries`: both get one element per accepted record, so an index from
    // media_order is valid in either.
    std::vector<std::string> raw_paths;  // the display path may have lost bytes
    each_record(fd->get(), [&](const zelto_platform::DirRecord& rec) {
      if (auto e = entry(fd->get(), rec, path)) {
        entries.push_back(std::move(*e));
        raw_paths.push_back(join(path, rec.name));
      }
      return true;
    });
    for (auto i : media_order(entries)) {
      auto& e = entries[i];
      if (e.is_dir) {
        // The starting folder has depth 0, so folders at depths 1 and 2 are searched and deeper
        // ones are not. Links to folders are not marked is_dir, so they are not entered and cannot
        // form a loop.
        if (depth < 2) stack.emplace_back(raw_paths[i], static_cast<std::uint8_t>(depth + 1));
      } else if (e.kind == kind) {
        found.push_back(std::move(e));
        if (found.size() >= limit) return found;
      }
    }
  }
  return found;
}

// "/a/b/" gives "/a", "/a" gives "/", a bare "a" gives an empty string, and "/" or an empty path
// gives none.
std::optional<std::string> parent_text(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty() || path == "/") return std::nullopt;
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  std::string_view parent = path.substr(0, slash);
  while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
  if (parent.empty()) return std::string("/");
  return zelto_base::path_text::lossy(parent);
}

}  // namespace zelto_desktop_lib::browse
