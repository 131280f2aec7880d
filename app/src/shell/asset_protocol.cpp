/*
 * Turns a page's request for a local file into a status plus an open descriptor, and later reads
 * the bytes. serve_asset decodes the URL path, resolves it to its canonical name, asks the grant
 * callback about that name, then opens it and works out the range. Each step works on the result
 * of the one before, so the grant is checked on the resolved name and the size comes from the
 * descriptor that will be read. read_range then needs a response that carries this descriptor.
 */
#include "zelto_desktop_lib/shell/asset_protocol.hpp"

#include "zelto_desktop_lib/shell/page_protocol.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace zelto_desktop_lib::shell {

namespace {

// The whole text must be decimal digits that fit in 64 bits: "", "+5", "12x" and an overflowing
// number all give nullopt.
std::optional<std::uint64_t> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// There are three outcomes: nullopt for a missing or malformed header, which serve_asset answers
// with the whole file; an error for a well-formed range that selects no byte; otherwise a range
// clipped to the file and at least one byte long.
std::expected<std::optional<ByteRange>, RangeProblem> parse_range(std::string_view header,
                                                                  std::uint64_t size) {
  header = trim(header);
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit)) return std::nullopt;
  std::string_view spec = header.substr(kUnit.size());
  // Only the first of several ranges counts: "bytes=0-99,200-299" is read as "0-99".
  if (auto comma = spec.find(','); comma != std::string_view::npos) spec = spec.substr(0, comma);
  spec = trim(spec);
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first_text = trim(spec.substr(0, dash));
  const auto last_text = trim(spec.substr(dash + 1));
  if (first_text.empty()) {
    // A suffix: the last n bytes.
    auto n = number(last_text);
    if (!n) return std::nullopt;
    if (*n == 0 || size == 0) return std::unexpected(RangeProblem::unsatisfiable);
    // With a size of 1000, "bytes=-200" gives first 800 and length 200; "bytes=-5000" is cut to
    // the whole file.
    const std::uint64_t len = std::min(*n, size);
    return ByteRange{size - len, len};
  }
  auto first = number(first_text);
  if (!first) return std::nullopt;
  // An empty file has no last byte, and size - 1 would wrap to a huge number. The check of first
  // against size below then turns every such range down.
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!last_text.empty()) {
    auto l = number(last_text);
    if (!l || *l < *first) return std::nullopt;
    last = std::min(*l, last);
  }
  if (*first >= size) return std::unexpected(RangeProblem::unsatisfiable);
  // Both ends are inclusive, hence the + 1. With a size of 1000, "bytes=900-2000" has last cut to
  // 999 and gives first 900, length 100.
  return ByteRange{*first, last - *first + 1};
}

// Percent-decodes in a single pass, so "%2541" becomes "%41" and is not decoded again. The result
// must be absolute; ".." parts are left in and are resolved later by canonical.
std::optional<std::string> asset_path_of(std::string_view url_path) {
  std::string out;
  out.reserve(url_path.size());
  for (std::size_t i = 0; i < url_path.size(); ++i) {
    const char c = url_path[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 2 >= url_path.size()) return std::nullopt;
    unsigned v = 0;
    auto [end, ec] = std::from_chars(url_path.data() + i + 1, url_path.data() + i + 3, v, 16);
    // Both characters must be hex digits: "%4g" stops after one digit, so end falls short and the
    // path is refused.
    if (ec != std::errc() || end != url_path.data() + i + 3) return std::nullopt;
    out += static_cast<char>(v);
    i += 2;
  }
  // A NUL would cut the path short in every system call.
  if (out.find('\0') != std::string::npos || out.empty() || out.front() != '/') return std::nullopt;
  return out;
}

namespace {

// The resolved name is opened refusing every symbolic link on the way, so a folder swapped
// for a link after the check cannot lead out of the grant. It is opened without blocking: a
// FIFO or a device named like a photo must never hold the caller.
zelto_base::UniqueFd open_resolved(const std::filesystem::path& real) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  open_how how{};
  how.flags = kFlags;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, real.c_str(), &how, sizeof how);
  if (fd >= 0) return zelto_base::UniqueFd(static_cast<int>(fd));
  // ENOSYS means the kernel has no openat2, and only then is plain open tried. Any other error is
  // a real refusal, and retrying would undo the link checks; errno stays set for the caller's
  // reason text.
  if (errno != ENOSYS) return zelto_base::UniqueFd();
  return zelto_base::UniqueFd(::open(real.c_str(), kFlags | O_NOFOLLOW));
}

bool is_regular(const std::filesystem::path& real) {
  struct stat st {};
  return ::stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

AssetResponse serve_asset(const AssetAllows& allows, std::string_view url_path,
                          std::string_view range_header) {
  AssetResponse r;
  auto path = asset_path_of(url_path);
  if (!path) {
    r.status = 404;
    r.reason = "not a local path";
    return r;
  }
  std::error_code ec;
  const auto real = std::filesystem::canonical(*path, ec);
  if (ec) {
    r.status = 404;
    r.reason = ec.message();
    return r;
  }
  // Without a callback nothing is granted, so an empty allows refuses every path.
  if (!allows || !allows(real)) {
    r.status = 403;
    r.reason = "outside every granted folder";
    return r;
  }
  // Only regular files are served; the type is looked at before the open and again on the
  // open file, which may have been swapped meanwhile.
  if (!is_regular(real)) {
    r.status = 403;
    r.reason = "not a regular file";
    return r;
  }
  zelto_base::UniqueFd fd = open_resolved(real);
  if (!fd) {
    r.status = 404;
    r.reason = std::strerror(errno);
    return r;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    r.status = 403;
    r.reason = "not a regular file";
    return r;
  }
  // Reads of a regular file go on blocking, as every reader of it expects.
  if (const int fl = ::fcntl(fd.get(), F_GETFL); fl >= 0)
    ::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);
  r.file_size = static_cast<std::uint64_t>(st.st_size);
  r.mime = mime_type(real.native());
  auto range = parse_range(range_header, r.file_size);
  if (!range) {
    r.status = 416;
    r.content_range = "bytes */" + std::to_string(r.file_size);
    return r;
  }
  if (*range) {
    r.status = 206;
    r.range = **range;
    // A long range is answered in part. The length is cut before content_range is built, so the
    // header names the bytes really sent and the client can ask for the rest.
    r.range.length = std::min(r.range.length, kMaxRangeBytes);
    r.content_range = "bytes " + std::to_string(r.range.first) + "-" +
                      std::to_string(r.range.first + r.range.length - 1) + "/" +
                      std::to_string(r.file_size);
  } else {
    r.range = {0, r.file_size};
  }
  r.fd = std::move(fd);
  return r;
}

// Returns fewer bytes than range.length if the file ends early, so callers must use the size of
// the result.
std::expected<std::vector<std::uint8_t>, std::string> read_range(const AssetResponse& response) {
  std::vector<std::uint8_t> out(response.range.length);
  std::size_t done = 0;
  while (done < out.size()) {
    // pread may return less than asked, so the loop goes on from first + done. It takes its own
    // offset and leaves the descriptor's position alone.
    const auto n = ::pread(response.fd.get(), out.data() + done, out.size() - done,
                           static_cast<off_t>(response.range.first + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(std::string(std::strerror(errno)));
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return out;
}

}  // namespace zelto_desktop_lib::shell
