/*
 * Runs the helper process: it checks four arguments, then writes one fixed-shape report into the
 * given directory. All arguments are checked before anything is written, and a refusal ends the
 * run with its own exit code. The directory check is the strictest part, combining rules on the
 * text with a look at the file system. The report file is created exclusively, filled in a loop
 * that copes with partial writes, and removed again if writing or closing fails.
 */
#include "zelto_sysreport/helper.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <system_error>

namespace zelto_sysreport::helper {

namespace {

// Counted in characters, not bytes, so accented names are not penalised.
constexpr std::size_t kMaxDirChars = 240;

// Covers the ASCII control characters, DEL and the range 0x80 to 0x9f.
bool control(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// A lone "." fails here through the trailing dot rule, so the caller has to let it pass
// beforehand.
bool plain_component(std::string_view name) {
  if (name.empty() || name == "..") return false;
  if (name.find_first_of("<>:\"/|?*") != std::string_view::npos) return false;
  return name.back() != '.' && name.back() != ' ';
}

std::string_view without_trailing_separators(std::string_view text) {
  while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.remove_suffix(1);
  return text;
}

bool good_work_dir(const std::string& text) {
  if (text.empty() || !zelto_base::path_text::is_utf8(text)) return false;
  if (zelto_base::text::char_count(text) > kMaxDirChars) return false;
  // There is no increment because next_char moves the position past the character it returns.
  for (std::size_t at = 0; at < text.size();) {
    if (control(zelto_base::text::next_char(text, at))) return false;
  }
  if (text.front() != '/') return false;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    // Empty parts (the root, doubled or trailing slashes) and "." vanish when the path is
    // normalised; the canonical comparison below still tells them apart.
    if (!part.empty() && part != "." && !plain_component(part)) return false;
    // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would not
    // end.
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  struct stat st {};
  // lstat does not follow a link named by the last component, so such a link is not taken for a
  // directory.
  if (::lstat(text.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  const auto canonical = helper_work_dir(text);
  // The directory must be given in its canonical spelling, apart from trailing separators:
  // "/tmp/a/" matches "/tmp/a", but "/tmp//a", "/tmp/./a" or a path through a link does not.
  return canonical && without_trailing_separators(*canonical) == without_trailing_separators(text);
}

bool good_id(std::string_view id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::optional<std::uint32_t> days_of(std::string_view text) {
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still overflow, as "4294967296" does, which from_chars reports in ec. Leading
  // zeros are accepted, so "007" means 7.
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 90) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::vector<std::string>> sections_of(std::string_view text) {
  std::vector<std::string> out;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view piece = text.substr(0, comma);
    const bool known =
        std::find(std::begin(kSections), std::end(kSections), piece) != std::end(kSections);
    // An empty piece is not a known section, which also refuses an empty text, a doubled comma and
    // a trailing comma.
    if (!known || std::find(out.begin(), out.end(), piece) != out.end()) return std::nullopt;
    out.emplace_back(piece);
    if (comma == std::string_view::npos) return out;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

std::optional<HelperArgs> parse_helper_args(const std::vector<std::string>& args) {
  if (args.size() != 4) return std::nullopt;
  if (!good_work_dir(args[0]) || !good_id(args[1])) return std::nullopt;
  auto days = days_of(args[2]);
  if (!days) return std::nullopt;
  auto sections = sections_of(args[3]);
  if (!sections) return std::nullopt;
  return HelperArgs{args[0], args[1], *days, std::move(*sections)};
}

std::optional<std::string> helper_work_dir(const std::filesystem::path& path) {
  std::error_code ec;
  const auto canonical = std::filesystem::canonical(path, ec);
  if (ec) return std::nullopt;
  std::string text = zelto_base::path_text::lossy(canonical.native());
  // Removes the four characters of the prefix, turning \\?\C:\work into C:\work. The UNC form
  // keeps its prefix because cutting four characters would not leave a valid path.
  if (text.starts_with("\\\\?\\") && !text.starts_with("\\\\?\\UNC\\")) text.erase(0, 4);
  return text;
}

// Only numbers are inserted, so no JSON escaping is needed. Days outside 1 to 90 are clamped, so 0
// is reported as 1.
std::string empty_report(std::uint64_t collected_at, std::uint32_t days) {
  return "{\"supported\":false,\"collected_at\":" + std::to_string(collected_at) +
         ",\"days\":" + std::to_string(std::clamp<std::uint32_t>(days, 1, 90)) +
         ",\"elevated\":false,\"sections\":[],\"needs_elevation\":[],\"unavailable\":[],"
         "\"truncated\":[],\"findings\":[],\"ok\":[]}";
}

std::uint64_t now_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // A negative count cast to unsigned would become a huge time, so it is reported as 0.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

int helper_main(const std::vector<std::string>& args) {
  const auto parsed = parse_helper_args(args);
  if (!parsed) return 2;
  // Stripping first avoids a doubled slash; for the root "/" nothing is left and the path becomes
  // "/sysreport-<id>.json".
  const std::string path = std::string(without_trailing_separators(parsed->work_dir)) +
                           "/sysreport-" + parsed->id + ".json";
  // O_EXCL together with O_CREAT fails if the name exists, even as a dangling link. The umask
  // narrows the mode 0666.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return 3;
  const std::string report = empty_report(now_seconds(), parsed->days);
  std::size_t at = 0;
  bool ok = true;
  while (ok && at < report.size()) {
    const ssize_t n = ::write(fd, report.data() + at, report.size() - at);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure, since retrying without progress could loop forever.
    if (n <= 0)
      ok = false;
    else
      at += static_cast<std::size_t>(n);
  }
  // close can report a write error that surfaced late, so its result also decides whether the file
  // is kept.
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    // This run created the file, so a cut one is ours to remove.
    ::unlink(path.c_str());
    return 3;
  }
  return 0;
}

}  // namespace zelto_sysreport::helper
