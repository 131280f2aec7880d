/*
 * Walks a folder depth first without following links inside it, lists its files up to a limit and,
 * when asked, adds a BLAKE3 fingerprint to each listed file. read_sorted filters and orders one
 * directory, collect keeps the open directories on its own stack, and the hashing step reopens the
 * listed files below the root descriptor. Names are kept twice, as text for the post and as raw
 * bytes for the file system. The hook gets progress throughout and cancels the run by returning
 * false.
 */
#include "zelto_share/collect.hpp"
#include "zelto_share/validate.hpp"

#include <zelto_base/blake3.hpp>
#include <zelto_base/blake3_files.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>
#include <zelto_base/unique_fd.hpp>
#include <zelto_platform/dirbulk.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>

namespace zelto_share::collect {

namespace {

using zelto_base::UniqueFd;

constexpr std::string_view kNotAFolder = "폴더가 아니다";
// The walk reports after every 64 entries. Hashing reports after 64 files or 1 MiB (1u << 20 =
// 1048576 bytes), whichever comes first.
constexpr std::uint64_t kHookEntries = 64;
constexpr std::uint64_t kHookFiles = 64;
constexpr std::uint64_t kHookBytes = 1u << 20;

std::string errno_text(int e) {
  return std::system_category().message(e);
}

// Matches whole names exactly. read_sorted asks only for directories, so a regular file called
// "_dead-links" is still collected.
bool held_away(std::string_view name, const Options& options) {
  if (name == ".zelto-hold" || name == "_dead-links") return true;
  return std::find(options.hold_names.begin(), options.hold_names.end(), name) !=
         options.hold_names.end();
}

// Opens a listed path again, possibly long after the walk, when the tree may have changed. The
// resolve flags refuse a path that leaves the root or meets a symbolic link in any part, and
// O_NONBLOCK keeps a FIFO put in a file's place from blocking the open. Returns -1 with errno set
// on failure, which open_file relies on.
int open_beneath(int root_fd, std::string_view rel) {
  const std::string path(rel);
  open_how how{};
  how.flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, root_fd, path.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EINTR) return static_cast<int>(fd);
  }
}

std::expected<UniqueFd, std::error_code> open_file(int root_fd, std::string_view rel) {
  UniqueFd fd(open_beneath(root_fd, rel));
  if (!fd) return std::unexpected(std::error_code(errno, std::system_category()));
  return fd;
}

// One directory being walked, with next as the index of the entry to take next. Its descriptor
// stays open until the level is popped, so the walk holds one for each level of depth.
struct Level {
  UniqueFd fd;
  std::string prefix;     // relative path and "/", empty for the root
  std::string os_prefix;  // the same in the file system's bytes
  std::vector<Entry> entries;
  std::size_t next = 0;
};

}  // namespace

// The display name of a folder: "/a/b" and "/a/b/" both give "b". Paths that end in no usable
// name, such as "..", are shown whole, and "/" loses its slash in the trimming and gets it back
// from the last line.
std::string folder_name(const std::filesystem::path& path) {
  const auto last = path.filename();
  const auto& n = last.native();
  if (!n.empty() && n != "." && n != "..") return zelto_base::path_text::lossy(n);
  // "dir/" has an empty last name; the name before the separator is meant.
  if (n.empty() && path.has_parent_path() && path.parent_path() != path) {
    const auto before = path.parent_path().filename().native();
    if (!before.empty() && before != "." && before != "..") {
      return zelto_base::path_text::lossy(before);
    }
  }
  std::string whole = zelto_base::path_text::lossy(path.native());
  while (!whole.empty() && (whole.back() == '/' || whole.back() == '\\')) whole.pop_back();
  return whole.empty() ? "/" : whole;
}

// Each entry left out adds one to skipped, and a directory counts once whatever it contains. The
// name check comes last, so refused receives only names that passed the other filters; hidden or
// held entries never appear there.
std::expected<std::vector<Entry>, int> read_sorted(int dir_fd, const Options& options,
                                                   std::uint64_t& skipped,
                                                   std::vector<std::string>* refused) {
  zelto_platform::DirReader reader;
  std::vector<Entry> kept;
  for (;;) {
    auto batch = reader.next(dir_fd);
    if (!batch) return std::unexpected(batch.error());
    if (batch->empty()) break;
    for (const auto& rec : *batch) {
      if (rec.name == "." || rec.name == "..") continue;
      if (rec.type == DT_LNK) {
        ++skipped;
        continue;
      }
      // The type in the directory record may be unknown, so the mode from stat decides as well.
      const auto st = zelto_platform::stat_at(dir_fd, rec.name.data());
      if (!st || S_ISLNK(st->mode)) {
        ++skipped;
        continue;
      }
      if (!options.include_hidden && rec.name.starts_with('.')) {
        ++skipped;
        continue;
      }
      const bool dir = S_ISDIR(st->mode);
      if ((dir && held_away(rec.name, options)) || (!dir && !S_ISREG(st->mode)) ||
          (dir && options.fenced && options.fenced(st->dev_major, st->dev_minor))) {
        ++skipped;
        continue;
      }
      std::string name = zelto_base::path_text::lossy(rec.name);
      // A post naming it would be refused whole.
      if (!validate::part_accepted(name)) {
        ++skipped;
        if (refused) refused->push_back(std::move(name));
        continue;
      }
      // Linux file systems keep no data-less cloud placeholders, so none are looked for.
      kept.push_back(Entry{std::move(name), std::string(rec.name), dir ? 0 : st->size, dir});
    }
  }
  // Lower-cased names are computed once, not in each comparison. Equal keys are ordered by the
  // name itself, so "b", "a", "A" becomes "A", "a", "b" and the result does not hang on the order
  // of the directory.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    keys.emplace_back(zelto_base::text::lower(kept[i].name), i);
  }
  std::sort(keys.begin(), keys.end(), [&kept](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return kept[a.second].name < kept[b.second].name;
  });
  std::vector<Entry> sorted;
  sorted.reserve(kept.size());
  for (const auto& k : keys) sorted.push_back(std::move(kept[k.second]));
  return sorted;
}

// The byte count is what the digest read, not a size taken beforehand. on_read is handed to the
// digest unchanged.
std::expected<Hashed, std::error_code> hash_file(
    int root_fd, std::string_view rel, const std::function<bool(std::uint64_t)>& on_read) {
  auto fd = open_file(root_fd, rel);
  if (!fd) return std::unexpected(fd.error());
  auto d = zelto_base::blake3::file_digest(fd->get(), on_read);
  if (!d) return std::unexpected(d.error());
  return Hashed{"blake3:" + zelto_base::blake3::hex(d->digest), d->bytes};
}

std::expected<FolderMeta, CollectError> collect(const std::filesystem::path& root,
                                                const Options& options, const Hook& hook,
                                                std::vector<std::string>* left_out) {
  const auto cancelled = [] { return std::unexpected(CollectError{true, {}}); };
  struct stat st {};
  // stat follows links, so a root that is a link to a folder passes here, although links inside it
  // are skipped.
  if (::stat(root.c_str(), &st) != 0)
    return std::unexpected(CollectError{false, errno_text(errno)});
  if (!S_ISDIR(st.st_mode)) return std::unexpected(CollectError{false, std::string(kNotAFolder)});

  FolderMeta meta;
  meta.name = folder_name(root);
  if (!hook(Progress{})) return cancelled();

  auto root_fd = zelto_platform::open_dir(root.native(), true);
  if (!root_fd) return std::unexpected(CollectError{false, errno_text(root_fd.error())});
  // Refused names of the level being read, made relative paths as they come in.
  std::vector<std::string> refused;
  const auto note = [left_out](std::string path) {
    if (left_out && left_out->size() < kMaxLeftOut) left_out->push_back(std::move(path));
  };
  const auto note_refused = [&note, &refused](const std::string& prefix) {
    for (const auto& name : refused) note(prefix + name);
    refused.clear();
  };
  // Starts as an empty list, so a fenced root gives a folder with no files instead of an error.
  std::expected<std::vector<Entry>, int> first = std::vector<Entry>{};
  const auto root_st = zelto_platform::stat_fd(root_fd->get());
  // A virtual file system is never walked, not even when it is the folder asked for.
  if (!options.fenced || !root_st || !options.fenced(root_st->dev_major, root_st->dev_minor)) {
    first = read_sorted(root_fd->get(), options, meta.skipped, &refused);
  }
  if (!first) return std::unexpected(CollectError{false, errno_text(first.error())});
  note_refused({});

  std::vector<std::string> listed;  // relative paths in the file system's bytes
  std::vector<Level> stack;
  // The level gets a duplicate because popping it closes its descriptor, while root_fd is still
  // needed to open files for hashing.
  stack.push_back(Level{UniqueFd(::dup(root_fd->get())), {}, {}, std::move(*first), 0});
  std::uint64_t taken = 0;
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next == top.entries.size()) {
      stack.pop_back();
      continue;
    }
    Entry& e = top.entries[top.next++];
    if (e.is_dir) {
      // Opened relative to the parent's descriptor and by raw bytes: the text form may have
      // replaced bytes and then names nothing on disk.
      auto fd = zelto_platform::open_dir_at(top.fd.get(), e.os_name.c_str());
      std::expected<std::vector<Entry>, int> entries =
          fd ? read_sorted(fd->get(), options, meta.skipped, &refused)
             : std::unexpected(fd.error());
      // An unreadable subdirectory counts as one skipped entry and the walk goes on; only the
      // root's failure ends it. Names refused before the read broke off are dropped, or they would
      // be noted under the next directory's prefix.
      if (!entries) {
        ++meta.skipped;
        refused.clear();
      } else {
        note_refused(top.prefix + e.name + "/");
        Level next{std::move(*fd), top.prefix + e.name + "/", top.os_prefix + e.os_name + "/",
                   std::move(*entries), 0};
        stack.push_back(std::move(next));  // `top` and `e` are not used past this point
      }
    } else if (top.prefix.size() + e.name.size() > validate::kMaxFilePath) {
      // The limit is on the relative text path: 1024 bytes still pass, 1025 do not.
      ++meta.skipped;
      note(top.prefix + e.name);
    } else {
      ++meta.file_count;
      meta.total_bytes += e.size;
      // Files past the limit are counted and summed but not listed. With max_files 2 and five
      // files, files holds 2, file_count is 5 and truncated becomes true. listed grows in step
      // with files, since hashing uses one index for both.
      if (meta.files.size() < options.max_files) {
        meta.files.push_back(FileMeta{top.prefix + e.name, e.size, std::nullopt});
        listed.push_back(top.os_prefix + e.os_name);
      }
    }
    if (++taken % kHookEntries == 0 && !hook(Progress{meta.file_count, 0, 0})) return cancelled();
  }
  meta.truncated = meta.file_count > meta.files.size();
  if (!options.hash) return meta;

  // Summed afresh from the listed files, because meta.total_bytes also covers files past the
  // limit, which are not hashed. It stays fixed, so hashed can end above or below it when files
  // change size.
  std::uint64_t total = 0;
  for (const auto& f : meta.files) total += f.bytes;
  if (!hook(Progress{0, 0, total})) return cancelled();
  std::uint64_t done = 0;
  std::uint64_t hashed = 0;
  std::uint64_t last_done = 0;
  std::uint64_t last_hashed = 0;
  // The counters and the hook are shared by the hashing threads and this one.
  std::mutex counting;
  // Returns true to go on, also when it is too early to report: 63 files and less than 1 MiB since
  // the last call leave the hook alone. Callers hold counting, as the last_ values change here.
  const auto due = [&] {
    if (done - last_done < kHookFiles && hashed - last_hashed < kHookBytes) return true;
    last_done = done;
    last_hashed = hashed;
    return hook(Progress{done, hashed, total});
  };
  bool stopped = false;
  zelto_base::blake3::FileHasher hasher;
  auto ran = hasher.digest_all(
      meta.files.size(), [&](std::size_t i) { return open_file(root_fd->get(), listed[i]); },
      [&](std::size_t i, std::expected<zelto_base::blake3::FileHash, std::error_code> digest) {
        FileMeta& f = meta.files[i];
        // A file that cannot be opened or read keeps its size from the walk and gets no hash; it
        // still counts as done.
        if (digest) {
          // Shrunk or grown since the walk: the total follows what was read, without wrapping.
          meta.total_bytes = meta.total_bytes - f.bytes + digest->bytes;
          f.bytes = digest->bytes;
          f.hash = "blake3:" + zelto_base::blake3::hex(digest->digest);
        }
        std::lock_guard lock(counting);
        ++done;
        if (!stopped && !due()) stopped = true;
      },
      [&](std::uint64_t n) {
        std::lock_guard lock(counting);
        hashed += n;
        // Once stopped is set the hook is not called again, and the false returned below passes
        // the stop on to the hasher.
        if (!stopped && !due()) stopped = true;
        return !stopped;
      });
  // stopped is tested as well, since the hook may refuse at the last file. After this point the
  // work is complete, so the final report's answer is ignored.
  if (!ran || stopped) return cancelled();
  (void)hook(Progress{done, hashed, total});
  return meta;
}

}  // namespace zelto_share::collect
