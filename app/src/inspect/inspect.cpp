/*
 * Collects the facts shown about one regular file. inspect makes a single statx call, derives
 * name, kind and extension from the path and size, and asks the optional readers for more where
 * the kind calls for it. meta_keys decides which extra fields are kept and in what order, and
 * to_json writes the result.
 */
#include "zelto_desktop_lib/inspect/inspect.hpp"

#include "zelto_desktop_lib/browse/kind_word.hpp"

#include <zelto_base/path_text.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>

namespace zelto_desktop_lib::inspect {

namespace {

// The order within these lists is the order in which the fields appear in the result.
constexpr std::array<std::string_view, 4> kPhotoKeys = {"taken", "camera", "lat", "lon"};
constexpr std::array<std::string_view, 8> kAudioKeys = {"title", "artist", "album", "albumartist",
                                                        "track", "disc",   "genre", "year"};
constexpr std::array<std::string_view, 2> kOfficeKeys = {"author", "created"};
constexpr std::array<std::string_view, 3> kProgramKeys = {"product", "company", "ver"};

bool one_of(std::string_view ext, std::initializer_list<std::string_view> list) {
  for (auto e : list) {
    if (e == ext) return true;
  }
  return false;
}

std::optional<std::uint64_t> seconds(const struct statx_timestamp& t) {
  // A time before 1970 gives none; cast to unsigned it would turn into a huge number.
  if (t.tv_sec < 0) return std::nullopt;
  return static_cast<std::uint64_t>(t.tv_sec);
}

}  // namespace

void to_json(zelto_base::record::Json& j, const Facts& f) {
  using zelto_base::record::Json;
  j = Json::object();
  j["name"] = f.name;
  j["path"] = f.path;
  j["kind"] = f.kind;
  j["bytes"] = f.bytes;
  j["created"] = zelto_base::record::opt_json(f.created);
  j["modified"] = zelto_base::record::opt_json(f.modified);
  j["readonly"] = f.readonly;
  j["hidden"] = f.hidden;
  Json meta = Json::array();
  // Written as pairs in a list, so the order set by meta_keys survives.
  for (const auto& [k, v] : f.meta) meta.push_back(Json::array({k, v}));
  j["meta"] = std::move(meta);
  j["video"] = f.video ? *f.video : Json(nullptr);
}

// The first match decides, so the extension matters only when the kind has not settled it.
// Extensions are compared exactly, in lower case. An empty result means that no fields are read at
// all.
std::span<const std::string_view> meta_keys(std::string_view kind, std::string_view ext) {
  if (kind == "image" || one_of(ext, {"dng", "nef", "cr2", "arw", "tif", "heic", "heif", "tiff"})) {
    return kPhotoKeys;
  }
  if (kind == "audio") return kAudioKeys;
  if (one_of(ext, {"odt", "ods", "odp", "docx", "docm", "xlsx", "xlsm", "pptx", "pptm"})) {
    return kOfficeKeys;
  }
  if (ext == "exe" || ext == "dll") return kProgramKeys;
  return {};
}

// "/a/b/" gives "b". "/", "." and ".." give an empty name. Bytes that are not UTF-8 are replaced,
// so the result is for display and not for opening the file.
std::string name_of(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return {};
  return zelto_base::path_text::lossy(last);
}

std::expected<Facts, std::error_code> inspect(std::string_view path, std::int32_t utc_offset,
                                              const Readers& readers) {
  const std::string p(path);
  struct statx sx {};
  int rc;
  do {
    // Links are followed, so size, times and mode are those of the target while the name comes
    // from the given path. The loop repeats a call that a signal broke off.
    rc = ::statx(AT_FDCWD, p.c_str(), AT_NO_AUTOMOUNT,
                 STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  // Folders, pipes and devices are refused here, before a reader is handed the path.
  if (!S_ISREG(sx.stx_mode)) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }

  Facts f;
  f.name = name_of(path);
  f.path = zelto_base::path_text::lossy(path);
  f.bytes = sx.stx_size;
  f.kind = std::string(browse::file_kind(f.name, f.bytes));
  const std::string ext = browse::extension_of(f.name);
  const auto keys = meta_keys(f.kind, ext);
  // Extra fields are optional: a missing reader or one that returns nothing leaves `meta` empty
  // and is no error.
  if (!keys.empty() && readers.fields) {
    if (auto fields = readers.fields(path, utc_offset)) {
      // Walking the keys instead of the map sets the order and drops fields that were not asked
      // for.
      for (auto key : keys) {
        auto it = fields->find(std::string(key));
        if (it != fields->end()) f.meta.emplace_back(it->first, it->second);
      }
    }
  }
  // Not all file systems record a creation time. The mask tells whether the value was filled in,
  // and without that bit it must not be used.
  if (sx.stx_mask & STATX_BTIME) f.created = seconds(sx.stx_btime);
  if (sx.stx_mask & STATX_MTIME) f.modified = seconds(sx.stx_mtime);
  if (f.kind == "video" && readers.probe) f.video = readers.probe(path);
  // Read-only means that nobody has a write bit: 0444 counts, while 0644 does not, since 0644 &
  // 0222 leaves 0200. It does not tell whether this user may write.
  f.readonly = (sx.stx_mode & 0222) == 0;
  f.hidden = f.name.starts_with('.');
  return f;
}

}  // namespace zelto_desktop_lib::inspect
