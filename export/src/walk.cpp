/*
 * Walks a folder into a Plan and later opens the planned files for reading. plan() checks the root
 * and runs Walker, which goes breadth first, sorts each folder and decides per file whether it is
 * inlined, uploaded or skipped with a reason. check_planned tests a plan entry against the same
 * name and type rules, and open_planned reaches the file without following links below the root.
 * Both sides share the extension tables, so a change to a table affects new plans and the checking
 * of existing ones.
 */
#include "zelto_export/walk.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>
#include <zelto_platform/dirbulk.hpp>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>

namespace zelto_export {

namespace {

using zelto_base::UniqueFd;

constexpr std::string_view kNotFolder = "폴더가 아니다";
constexpr std::string_view kBadPath = "계획의 경로가 올바르지 않다";
// Also reported when a link is met while opening a planned file.
constexpr std::string_view kNotRegular = "일반 파일이 아니다";
constexpr std::string_view kNotPlannable = "계획에 넣을 수 없는 파일이다";

// One row maps a lower-case extension, without its dot, to a media kind and MIME type. The views
// refer to string literals, so they can be handed out freely.
struct MimeRow {
  std::string_view ext;
  Media media;
  std::string_view mime;
};

// clang-format off
constexpr MimeRow kNotionTable[] = {
    {"apng", Media::Image, "image/apng"}, {"avif", Media::Image, "image/avif"},
    {"bmp", Media::Image, "image/bmp"}, {"gif", Media::Image, "image/gif"},
    {"heic", Media::Image, "image/heic"}, {"jpg", Media::Image, "image/jpeg"},
    {"jpeg", Media::Image, "image/jpeg"}, {"png", Media::Image, "image/png"},
    {"svg", Media::Image, "image/svg+xml"}, {"tif", Media::Image, "image/tiff"},
    {"tiff", Media::Image, "image/tiff"}, {"ico", Media::Image, "image/vnd.microsoft.icon"},
    {"webp", Media::Image, "image/webp"},
    {"pdf", Media::Pdf, "application/pdf"},
    {"aac", Media::Audio, "audio/aac"}, {"adts", Media::Audio, "audio/aac"},
    {"mid", Media::Audio, "audio/midi"}, {"midi", Media::Audio, "audio/midi"},
    {"m4a", Media::Audio, "audio/mp4"}, {"m4b", Media::Audio, "audio/mp4"},
    {"mp3", Media::Audio, "audio/mpeg"}, {"mpga", Media::Audio, "audio/mpeg"},
    {"oga", Media::Audio, "audio/ogg"}, {"ogg", Media::Audio, "audio/ogg"},
    {"opus", Media::Audio, "audio/ogg"}, {"wav", Media::Audio, "audio/wav"},
    {"weba", Media::Audio, "audio/webm"}, {"flac", Media::Audio, "audio/x-flac"},
    {"wma", Media::Audio, "audio/x-ms-wma"},
    {"3gp", Media::Video, "video/3gpp"}, {"3g2", Media::Video, "video/3gpp2"},
    {"m4v", Media::Video, "video/mp4"}, {"mp4", Media::Video, "video/mp4"},
    {"mpeg", Media::Video, "video/mpeg"}, {"ogv", Media::Video, "video/ogg"},
    {"qt", Media::Video, "video/quicktime"}, {"mov", Media::Video, "video/quicktime"},
    {"webm", Media::Video, "video/webm"}, {"amv", Media::Video, "video/x-amv"},
    {"f4v", Media::Video, "video/x-f4v"}, {"flv", Media::Video, "video/x-flv"},
    {"mkv", Media::Video, "video/x-matroska"}, {"asf", Media::Video, "video/x-ms-asf"},
    {"wmv", Media::Video, "video/x-ms-asf"}, {"avi", Media::Video, "video/x-msvideo"},
    {"epub", Media::File, "application/epub+zip"}, {"gz", Media::File, "application/gzip"},
    {"gzip", Media::File, "application/gzip"}, {"json", Media::File, "application/json"},
    {"doc", Media::File, "application/msword"}, {"dot", Media::File, "application/msword"},
    {"rtf", Media::File, "application/rtf"}, {"ts", Media::File, "application/typescript"},
    {"tsx", Media::File, "application/typescript"},
    {"xla", Media::File, "application/vnd.ms-excel"}, {"xls", Media::File, "application/vnd.ms-excel"},
    {"xlt", Media::File, "application/vnd.ms-excel"},
    {"pot", Media::File, "application/vnd.ms-powerpoint"}, {"ppa", Media::File, "application/vnd.ms-powerpoint"},
    {"pps", Media::File, "application/vnd.ms-powerpoint"}, {"ppt", Media::File, "application/vnd.ms-powerpoint"},
    {"odp", Media::File, "application/vnd.oasis.opendocument.presentation"},
    {"ods", Media::File, "application/vnd.oasis.opendocument.spreadsheet"},
    {"odt", Media::File, "application/vnd.oasis.opendocument.text"},
    {"pptx", Media::File, "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"potx", Media::File, "application/vnd.openxmlformats-officedocument.presentationml.template"},
    {"xlsx", Media::File, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xltx", Media::File, "application/vnd.openxmlformats-officedocument.spreadsheetml.template"},
    {"docx", Media::File, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"dotx", Media::File, "application/vnd.openxmlformats-officedocument.wordprocessingml.template"},
    {"rar", Media::File, "application/vnd.rar"}, {"7z", Media::File, "application/x-7z-compressed"},
    {"bz2", Media::File, "application/x-bzip2"}, {"tar", Media::File, "application/x-tar"},
    {"xml", Media::File, "application/xml"}, {"zip", Media::File, "application/zip"},
    {"ics", Media::File, "text/calendar"}, {"css", Media::File, "text/css"},
    {"csv", Media::File, "text/csv"}, {"htm", Media::File, "text/html"},
    {"html", Media::File, "text/html"}, {"js", Media::File, "text/javascript"},
    {"md", Media::File, "text/markdown"}, {"markdown", Media::File, "text/markdown"},
    {"txt", Media::File, "text/plain"}, {"tsv", Media::File, "text/tab-separated-values"},
    {"py", Media::File, "text/x-python"}, {"yml", Media::File, "text/yaml"},
    {"yaml", Media::File, "text/yaml"},
};

// None of the text extensions appear here, so a text file over the inline limit has no upload
// route to Miro and is skipped as TooLarge. With the Notion table the same file can be uploaded.
constexpr MimeRow kMiroTable[] = {
    {"gif", Media::Image, "image/gif"}, {"jpg", Media::Image, "image/jpeg"},
    {"jpeg", Media::Image, "image/jpeg"}, {"png", Media::Image, "image/png"},
    {"webp", Media::Image, "image/webp"},
    {"doc", Media::Document, "application/msword"}, {"pdf", Media::Document, "application/pdf"},
    {"rtf", Media::Document, "application/rtf"}, {"xls", Media::Document, "application/vnd.ms-excel"},
    {"ppt", Media::Document, "application/vnd.ms-powerpoint"},
    {"odp", Media::Document, "application/vnd.oasis.opendocument.presentation"},
    {"ods", Media::Document, "application/vnd.oasis.opendocument.spreadsheet"},
    {"odt", Media::Document, "application/vnd.oasis.opendocument.text"},
    {"pptx", Media::Document, "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"xlsx", Media::Document, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"docx", Media::Document, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
};
// clang-format on

// Names that the walk never lists: system files and office lock files.
bool system_file(std::string_view name) {
  // Lower-casing makes "Thumbs.DB" match as well.
  const std::string low = zelto_base::text::lower(name);
  return low == "desktop.ini" || low == "thumbs.db" || low == ".ds_store" || name.starts_with("~$");
}

// Compared with exact case and applied to folders only; a regular file with one of these names is
// treated like any other.
bool left_out_folder(std::string_view name) {
  return name == ".zelto-hold" || name == "_dead-links";
}

// A directory entry that passed the filters, held until its folder is fully listed and can be
// sorted. The lower-case name is stored so the sort does not recompute it at each comparison.
struct Kept {
  std::string name;
  std::string low;
  std::uint32_t mode = 0;
  std::uint64_t size = 0;
};

// Fills the caller's Plan during a single walk. It keeps references to the options and the plan,
// so both must outlive it. The inline limit is the smaller of the option and a fixed ceiling, so
// an option can lower the ceiling but not raise it.
class Walker {
 public:
  Walker(Target target, const Options& options, Plan& plan)
      : target_(target),
        options_(options),
        plan_(plan),
        inline_limit_(std::min(options.inline_max, kInlineCeiling)),
        size_limit_(target == Target::Miro ? kMiroUploadMax : kNotionUploadMax) {}

  // Breadth-first walk. Each queue item pairs the path to open with the path relative to the root;
  // an empty relative path marks the root itself.
  std::expected<void, IoError> run(const std::string& root) {
    std::deque<std::pair<std::string, std::string>> queue;
    queue.emplace_back(root, std::string());
    zelto_platform::DirReader reader;
    while (!queue.empty()) {
      // Moved into locals before the pop, since pop_front destroys the element.
      auto [dir, prefix] = std::move(queue.front());
      queue.pop_front();
      // The root may be a link to a folder; nothing below it is followed.
      auto fd = zelto_platform::open_dir(dir, prefix.empty());
      if (!fd) {
        // Only a root that cannot be opened fails the whole plan. A folder below it becomes one
        // skipped entry and the walk goes on.
        if (prefix.empty()) return std::unexpected(IoError::system(fd.error()));
        record(prefix, SkipReason::Unreadable);
        continue;
      }
      std::vector<Kept> kept;
      for (;;) {
        auto batch = reader.next(fd->get());
        // A failure part-way through a listing keeps what was read.
        if (!batch || batch->empty()) break;
        for (const auto& rec : *batch) {
          // Queuing these would make the walk visit the same folder again or climb out of the
          // root.
          if (rec.name == "." || rec.name == "..") continue;
          take_entry(fd->get(), rec.name, prefix, kept);
        }
      }
      // Directory order is not defined, and the file cap and the skipped cap both depend on order,
      // so sorting keeps repeated plans alike. Case is ignored first and breaks ties after:
      // "b.md", "B.md", "a.md" become a.md, B.md, b.md.
      std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        if (a.low != b.low) return a.low < b.low;
        return a.name < b.name;
      });
      for (auto& k : kept) {
        std::string rel = relative(prefix, k.name);
        // Entries that are neither folder nor regular file, such as sockets and pipes, fall
        // through with no skip record.
        if (S_ISDIR(k.mode)) {
          // Subfolders wait in the queue, so the files directly in this folder enter the plan
          // before those deeper down.
          if (!left_out_folder(k.name)) queue.emplace_back(join(dir, k.name), std::move(rel));
        } else if (S_ISREG(k.mode)) {
          decide(std::move(rel), k.name, k.size);
        }
      }
    }
    return {};
  }

 private:
  // Builds the slash-separated path stored in the plan: prefix "a" and name "b.md" give "a/b.md".
  static std::string relative(const std::string& prefix, std::string_view name) {
    if (prefix.empty()) return std::string(name);
    std::string out = prefix;
    out += '/';
    out += name;
    return out;
  }

  // Adds a slash only where one is lacking, so a root given as "/data/" does not yield a double
  // slash.
  static std::string join(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
  }

  // Filters one entry before sorting. Names that are not UTF-8 or cannot be examined are recorded
  // as Unreadable; links, system files and hidden names are dropped without a record.
  void take_entry(int dir_fd, std::string_view name, const std::string& prefix,
                  std::vector<Kept>& kept) {
    if (!zelto_base::path_text::is_utf8(name)) {
      // The plan holds text, so the name is stored in a lossy form that serves for display.
      record(relative(prefix, zelto_base::path_text::lossy(name)), SkipReason::Unreadable);
      return;
    }
    auto st = zelto_platform::stat_at(dir_fd, std::string(name).c_str());
    if (!st) {
      record(relative(prefix, name), SkipReason::Unreadable);
      return;
    }
    if (S_ISLNK(st->mode)) return;
    if (system_file(name)) return;
    // Linux has no hidden flag of its own; a leading dot is what hides a name.
    if (!options_.include_hidden && name.starts_with('.')) return;
    kept.push_back(Kept{std::string(name), zelto_base::text::lower(name), st->mode, st->size});
  }

  // Settles one regular file: either it joins the plan or it is recorded with one reason. The
  // order of the checks decides which reason is given, so an empty file with an unknown extension
  // counts as Empty. name refers to the entry, not to rel, and stays valid when rel is moved.
  void decide(std::string rel, std::string_view name, std::uint64_t n) {
    if (n == 0) return record(std::move(rel), SkipReason::Empty);
    // Linux marks no file as a cloud placeholder, so nothing is online_only here.
    auto ext = walk::extension_of(name);
    if (!ext) return record(std::move(rel), SkipReason::Unsupported);
    auto found = walk::media_for(target_, *ext);
    Action action;
    // Small text is inlined even where the table also offers an upload type. A size equal to the
    // limit still counts as small.
    if (walk::is_text_extension(*ext) && n <= inline_limit_) {
      action = Inline{};
    } else {
      if (!found) {
        // Example for Miro: a "txt" over the inline limit gives TooLarge, since a smaller one
        // would have been inlined, whereas "zip" gives Unsupported at any size.
        return record(std::move(rel), walk::is_text_extension(*ext) ? SkipReason::TooLarge
                                                                    : SkipReason::Unsupported);
      }
      if (n > size_limit_) return record(std::move(rel), SkipReason::TooLarge);
      action = Upload{found->media, std::string(found->mime)};
    }
    // Checked last, so TooMany is used only for files that would otherwise have been accepted. The
    // walk continues after the cap and keeps recording.
    if (plan_.files.size() < options_.max_files) {
      plan_.files.push_back(PlannedFile{std::move(rel), n, std::move(action)});
    } else {
      record(std::move(rel), SkipReason::TooMany);
    }
  }

  // Keeps the list of skipped files bounded. Past the cap only the counter grows, so list length
  // plus skipped_more is the total number skipped.
  void record(std::string rel, SkipReason reason) {
    if (plan_.skipped.size() < kSkippedKept) {
      plan_.skipped.push_back(SkippedFile{std::move(rel), reason});
    } else {
      ++plan_.skipped_more;
    }
  }

  Target target_;
  const Options& options_;
  Plan& plan_;
  std::uint64_t inline_limit_;
  std::uint64_t size_limit_;
};

// Names the plan after the last component of the root: "/home/docs/" gives "docs". When that
// component is empty, "." or "..", the path without its trailing slashes is used, so "a/.." stays
// "a/..". A root of "/" would then be empty and falls back to "/".
std::string title_of(const std::string& root) {
  std::string_view s = root;
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  const auto slash = s.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? s : s.substr(slash + 1);
  if (!last.empty() && last != "." && last != "..") return zelto_base::path_text::lossy(last);
  std::string_view whole = root;
  while (!whole.empty() && (whole.back() == '/' || whole.back() == '\\')) whole.remove_suffix(1);
  if (whole.empty()) whole = root;
  return zelto_base::path_text::lossy(whole);
}

IoError bad_path() {
  return IoError::own(std::errc::invalid_argument, std::string(kBadPath));
}

// Opens `rel` beneath the open folder without following any link: openat2 where the
// kernel has it, else one component at a time.
std::expected<UniqueFd, int> open_beneath(int root_fd, const std::string& rel) {
  // O_NONBLOCK keeps the open from hanging if a pipe stands in the file's place; open_planned
  // clears it once the file is known to be regular. O_NOFOLLOW refuses a link as the last
  // component.
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
  // Zeroed because openat2 rejects a non-zero mode when no file is being created.
  open_how how{};
  how.flags = kFlags;
  // A path that leaves the folder fails with EXDEV and a link fails with ELOOP. open_planned
  // relies on these two codes to tell such cases from other system errors.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, root_fd, rel.c_str(), &how, sizeof how);
    if (fd >= 0) return UniqueFd(static_cast<int>(fd));
    if (errno == EINTR || errno == EAGAIN) continue;
    // ENOSYS means the kernel lacks the call, and EPERM can come from a sandbox that filters it.
    // Both lead to the manual way below; other errors are final.
    if (errno != ENOSYS && errno != EPERM) return std::unexpected(errno);
    break;
  }
  // Owns the folder reached so far, while at merely borrows a descriptor. It starts empty, so the
  // caller's root_fd is never closed here.
  UniqueFd dir;
  int at = root_fd;
  std::size_t start = 0;
  // Relies on the caller having refused empty, "." and ".." parts, since a plain openat would
  // follow ".." upwards.
  for (;;) {
    const auto slash = rel.find('/', start);
    const std::string part =
        rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (slash == std::string::npos) {
      const int fd = ::openat(at, part.c_str(), kFlags);
      if (fd < 0) return std::unexpected(errno);
      return UniqueFd(fd);
    }
    const int next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return std::unexpected(errno);
    // The previous folder is closed only now, after the next one has been opened relative to it.
    dir.reset(next);
    at = next;
    start = slash + 1;
  }
}

}  // namespace

// Builds a plan for one folder, reading names and metadata but not file contents. An error comes
// back only for the root; trouble further down shows up in the skipped list.
std::expected<Plan, IoError> plan(const std::string& root, Target target, const Options& options) {
  struct stat st {};
  // stat follows links, so a root that is a link to a folder is accepted, as it is in the walk.
  if (::stat(root.c_str(), &st) != 0) return std::unexpected(IoError::system(errno));
  if (!S_ISDIR(st.st_mode)) {
    return std::unexpected(IoError::own(std::errc::not_a_directory, std::string(kNotFolder)));
  }
  Plan out;
  out.kind = target;
  out.title = title_of(root);
  out.intro = options.intro;
  Walker walker(target, options, out);
  if (auto r = walker.run(root); !r) return std::unexpected(r.error());
  return out;
}

namespace walk {

// The comparison is exact, so the extension must already be in lower case, as extension_of returns
// it. The MIME view in the result points into the static table.
std::optional<MediaType> media_for(Target target, std::string_view extension) {
  auto look = [&](const auto& table) -> std::optional<MediaType> {
    for (const auto& row : table) {
      if (row.ext == extension) return MediaType{row.media, row.mime};
    }
    return std::nullopt;
  };
  return target == Target::Miro ? look(kMiroTable) : look(kNotionTable);
}

// Returns the part after the last dot in lower case: "a.tar.GZ" gives "gz". A name whose only dot
// comes first, such as ".profile", or one ending in a dot has no extension.
std::optional<std::string> extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  return zelto_base::text::ascii_lower(name.substr(dot + 1));
}

// These are the types that may be inlined. Expects lower case.
bool is_text_extension(std::string_view e) {
  return e == "md" || e == "txt" || e == "csv" || e == "tsv" || e == "markdown";
}

// Joins a plan path to the root by text alone, without touching the disk.
std::expected<std::string, IoError> planned_path(std::string_view root, std::string_view path) {
  std::string out(root);
  std::size_t start = 0;
  for (;;) {
    const auto slash = path.find('/', start);
    const auto part =
        path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    // An empty part covers an empty path, a leading or trailing slash and a doubled slash.
    if (part.empty() || part == "." || part == "..") return std::unexpected(bad_path());
    if (out.empty() || out.back() != '/') out += '/';
    out += part;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

// Checks one plan entry by its path and action, without file access. An empty result means the
// entry is accepted; otherwise the error is returned.
std::optional<IoError> check_planned(Target target, const PlannedFile& file) {
  const std::string_view path = file.path;
  std::size_t start = 0;
  std::string_view last;
  for (;;) {
    const auto slash = path.find('/', start);
    const auto part =
        path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (part.empty() || part == "." || part == "..") return bad_path();
    // A NUL would end the path early once it is passed to the system as a C string.
    if (part.starts_with('.') || system_file(part) || part.find('\0') != part.npos) {
      return IoError::own(std::errc::invalid_argument, std::string(kNotPlannable));
    }
    if (slash == std::string_view::npos) {
      // The last part names the file, so it leaves the loop before the folder-only test below.
      last = part;
      break;
    }
    if (left_out_folder(part)) {
      return IoError::own(std::errc::invalid_argument, std::string(kNotPlannable));
    }
    start = slash + 1;
  }
  const auto ext = extension_of(last);
  // Stays false for a name without an extension, which is refused whatever its action.
  bool fits = false;
  if (ext) {
    if (std::holds_alternative<Inline>(file.action)) {
      fits = is_text_extension(*ext);
    } else {
      const auto& up = std::get<Upload>(file.action);
      const auto found = media_for(target, *ext);
      // The media kind and MIME type must equal the table row for this target, so a "png" entry
      // with type "text/html" is refused.
      fits = found && found->media == up.media && found->mime == up.mime;
    }
  }
  if (!fits) return IoError::own(std::errc::invalid_argument, std::string(kNotPlannable));
  return std::nullopt;
}

// Opens a planned file for reading and reports its current size. The path rules are checked first,
// then the file is opened relative to the root folder's descriptor.
std::expected<OpenFile, IoError> open_planned(std::string_view root, std::string_view path) {
  // Only the verdict is used; the joined path is dropped because the open below works from the
  // root descriptor.
  if (auto checked = planned_path(root, path); !checked) return std::unexpected(checked.error());
  // open fails on an empty path, so an empty root stands for the current folder.
  const std::string root_text = root.empty() ? std::string(".") : std::string(root);
  const int rfd = ::open(root_text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rfd < 0) return std::unexpected(IoError::system(errno));
  UniqueFd root_fd(rfd);
  auto fd = open_beneath(root_fd.get(), std::string(path));
  if (!fd) {
    // A link on the way, or in the file's place.
    if (fd.error() == ELOOP || fd.error() == EXDEV) {
      return std::unexpected(IoError::own(std::errc::invalid_argument, std::string(kNotRegular)));
    }
    return std::unexpected(IoError::system(fd.error()));
  }
  struct stat st {};
  // Examines the opened descriptor rather than the path, so the file checked is the one that will
  // be read even if the name is replaced meanwhile.
  if (::fstat(fd->get(), &st) != 0) return std::unexpected(IoError::system(errno));
  if (!S_ISREG(st.st_mode)) {
    return std::unexpected(IoError::own(std::errc::invalid_argument, std::string(kNotRegular)));
  }
  // Reads from here on may wait for the disk, as reads of a regular file do.
  const int flags = ::fcntl(fd->get(), F_GETFL);
  if (flags >= 0) (void)::fcntl(fd->get(), F_SETFL, flags & ~O_NONBLOCK);
  return OpenFile{std::move(*fd), static_cast<std::uint64_t>(st.st_size)};
}

// Reads until end of file or max bytes, whichever comes first. Reaching max is not an error, so a
// caller that must notice a larger file asks for one byte more than it accepts.
std::expected<std::string, IoError> read_up_to(int fd, std::size_t max) {
  std::string out;
  out.resize(std::min<std::size_t>(max, 1u << 20));
  std::size_t have = 0;
  while (have < max) {
    // The buffer starts at 1 MiB at most and doubles when full, bounded by max: with a max of 3
    // MiB it goes 1, 2, 3. Small files thus do not cost the full allowance.
    if (have == out.size()) out.resize(std::min(max, out.size() * 2));
    const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::system(errno));
    }
    // Zero means end of file, so the loop ends and the buffer is cut to what was read.
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.resize(have);
  return out;
}

// Fills exactly the requested bytes, looping because read may return fewer. Reaching the end of
// the file first is an error, and out may then be partly written.
std::expected<void, IoError> read_exact(int fd, char* out, std::size_t bytes) {
  std::size_t have = 0;
  while (have < bytes) {
    const ssize_t n = ::read(fd, out + have, bytes - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::system(errno));
    }
    if (n == 0) {
      return std::unexpected(IoError::own(std::errc::io_error, "파일이 예상보다 짧다"));
    }
    have += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace walk

}  // namespace zelto_export
