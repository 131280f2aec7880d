/*
 * Both ends of the helper process's command line, and its main routine. helper_args builds the
 * argument list and read_args accepts exactly that shape, so the two must change together.
 * helper_main parses the arguments, sets the character locale, finds the library from the folder
 * of its own executable and then plays. Failures become one "code: text" line on stderr and a
 * non-zero or error-specific exit code.
 */
#include "zelto_play/helper.hpp"

#include "zelto_play/play.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>

#include <sys/stat.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zelto_play::helper {

namespace {

using zelto_base::path_text::is_utf8;

// C0 controls, DEL and the C1 controls (U+0080..U+009F, written C2 80..C2 9F).
bool has_control(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // A C1 control is two bytes in UTF-8, so the lead byte alone proves nothing: C2 85 is refused,
    // while C2 A0, a no-break space, passes.
    if (c == 0xC2 && i + 1 < s.size()) {
      const auto next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// An absolute path of a regular file, links followed, with nothing that looks like a URL.
bool file_ok(const std::string& s) {
  // The empty test comes first because s[0] is read at the end of the same condition.
  if (s.empty() || has_control(s) || s.find("://") != std::string::npos || s[0] != '/') {
    return false;
  }
  struct stat st {};
  return ::stat(s.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool subtitle_extension_ok(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  // Searched in the file name, not the path, so a dot in a folder name does not count.
  // "film.ko.SRT" gives "srt" and passes; ".srt" has its dot at 0 and is refused as a name without
  // an extension.
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view raw = name.substr(dot + 1);
  if (!is_utf8(raw)) return false;
  const std::string ext = zelto_base::text::ascii_lower(raw);
  static constexpr std::array<std::string_view, 6> kExtensions = {"smi", "srt", "ass",
                                                                  "ssa", "vtt", "sub"};
  for (auto e : kExtensions) {
    if (e == ext) return true;
  }
  return false;
}

// The request of an accepted command line, or why it is refused.
std::expected<PlayRequest, ArgsError> read_args(const std::vector<std::string>& a) {
  // Accepted shapes have two, four or six words: the video, then "--sub" with a file, then
  // "--codepage" with a value, either pair optional but in that order.
  if (a.size() < 2 || a[0] != "--play") return std::unexpected(ArgsError::Usage);
  if (!file_ok(a[1])) return std::unexpected(ArgsError::File);
  PlayRequest request{a[1], std::nullopt, std::nullopt};
  if (a.size() == 2) return request;
  // With three words an option has no value. Refusing it here makes a[at + 1] valid below.
  if (a.size() == 3) return std::unexpected(ArgsError::Usage);
  std::size_t at = 2;
  if (a[at] == "--sub") {
    if (!file_ok(a[at + 1]) || !subtitle_extension_ok(a[at + 1])) {
      return std::unexpected(ArgsError::Subtitle);
    }
    request.subtitle = a[at + 1];
    if (a.size() == 4) return request;
    // Five words would leave "--codepage" without its value; past this line a[5] exists.
    if (a.size() == 5 || a[4] != "--codepage") return std::unexpected(ArgsError::Usage);
    at = 4;
  } else if (a[at] != "--codepage") {
    return std::unexpected(ArgsError::Usage);
  }
  if (!accepted_codepage(a[at + 1])) return std::unexpected(ArgsError::Codepage);
  // Refuses words left over after the codepage value. The value itself is checked first, so a bad
  // one is reported as Codepage even when extra words follow.
  if (a.size() != at + 2) return std::unexpected(ArgsError::Usage);
  request.codepage = a[at + 1];
  return request;
}

void print_line(std::string_view code, const std::string& text) {
  // A string_view need not end in NUL, so its length is passed as the precision.
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(code.size()), code.data(), text.c_str());
}

int fail(const PlayError& e) {
  print_line(e.code(), e.display());
  return e.exit_code();
}

}  // namespace

std::string_view name(ArgsError e) {
  switch (e) {
    case ArgsError::Usage:
      return "Usage";
    case ArgsError::File:
      return "File";
    case ArgsError::Subtitle:
      return "Subtitle";
    case ArgsError::Codepage:
      break;
  }
  return "Codepage";
}

std::optional<std::vector<std::string>> helper_args(std::string_view video,
                                                    const std::optional<std::string>& subtitle,
                                                    const std::optional<std::string>& codepage) {
  // The arguments travel as UTF-8 text, so a path that is not valid UTF-8 gives no list at all.
  // Whether the files exist is left to read_args.
  if (!is_utf8(video) || (subtitle && !is_utf8(*subtitle))) return std::nullopt;
  std::vector<std::string> args = {"--play", std::string(video)};
  if (subtitle) {
    args.emplace_back("--sub");
    args.push_back(*subtitle);
  }
  if (codepage) {
    args.emplace_back("--codepage");
    args.push_back(*codepage);
  }
  return args;
}

int helper_main(const std::vector<std::string>& args) {
  auto request = read_args(args);
  if (!request) {
    print_line("play-bad-request",
               "인자가 올바르지 않다 (" + std::string(name(request.error())) + ")");
    return 2;
  }
  // The player turns its UTF-8 window title into X11 text by the character type; in the
  // C locale a name like "t.webm — Zelto" would be lost. Numbers stay in the C locale.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
  std::error_code ec;
  // The link names the running executable itself, so the library search does not depend on the
  // working folder or on how the program was started.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return fail(PlayError::no_library());
  const auto library = find_library(exe.parent_path());
  if (!library) return fail(PlayError::no_library());
  if (auto played = play(*library, *request); !played) return fail(played.error());
  return 0;
}

}  // namespace zelto_play::helper
