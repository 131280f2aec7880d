/*
 * Plays one video in a window of the loaded media library and returns when the player shuts down
 * or fails. play checks the request and the library file, loads the library, checks its version
 * and creates the handle; run then sets options, initializes, starts the file and hands over to
 * event_loop. That order matters, since the options are set before initialization and the property
 * must be observed before its events can arrive. The handle belongs to an Mpv in play, which
 * destroys it on each return after that.
 */
#include "zelto_play/play.hpp"
#include "mpv.hpp"

#include <zelto_base/path_text.hpp>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace zelto_play {

namespace {

using Result = std::expected<void, PlayError>;

Result check_path(const std::string& path, std::string_view what) {
  if (!zelto_base::path_text::is_utf8(path)) {
    return std::unexpected(PlayError::bad_request(std::string(what) + " 경로가 유니코드가 아니다"));
  }
  // The library takes C strings, so a path would be cut at an inner NUL and name another file.
  if (path.find('\0') != std::string::npos) {
    return std::unexpected(PlayError::bad_request(std::string(what) + " 경로에 NUL 문자가 있다"));
  }
  return {};
}

// A text as a quoted string with backslash escapes, for messages.
std::string escaped_quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (u < 0x20 || u == 0x7F) {
      std::array<char, 12> buf{};
      std::snprintf(buf.data(), buf.size(), "\\u{%x}", u);
      out += buf.data();
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// "{name} — Zelto", with "$" doubled so that the player shows the name as it is.
std::string window_title(const std::string& video) {
  const std::filesystem::path p(video);
  // A path ending in a slash has no file name, so the whole text is shown instead.
  const std::string name = p.has_filename() ? p.filename().string() : video;
  std::string title;
  for (const char c : zelto_base::path_text::lossy(name)) {
    title += c;
    if (c == '$') title += '$';
  }
  return title + " — Zelto";
}

Result set_option(const Mpv& mpv, const std::string& name, const std::string& value) {
  if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
    return std::unexpected(PlayError::bad_request("옵션 " + name + " 에 NUL 문자가 있다"));
  }
  // Negative results are errors. The caller decides whether one matters: run stops on the first
  // two options and ignores the rest.
  const int r = mpv.api().set_option_string(mpv.handle(), name.c_str(), value.c_str());
  if (r < 0) {
    return std::unexpected(
        PlayError::failed("옵션 " + name + "=" + value + ": " + mpv.error_text(r)));
  }
  return {};
}

// Puts the window back from full screen into the maximised state it toggles instead.
void leave_fullscreen(const Mpv& mpv) {
  char* value = mpv.api().get_property_string(mpv.handle(), "fullscreen");
  if (value == nullptr) return;
  const bool full = std::string_view(value) == "yes";
  // The text belongs to the library and goes back through its own free, after the comparison,
  // because the view reads the same memory.
  mpv.api().free(value);
  // Setting "fullscreen" to "no" raises another change event. That one reads "no" and ends here,
  // so the window is not toggled a second time.
  if (!full) return;
  (void)mpv.command({"set", "fullscreen", "no"});
  (void)mpv.command({"cycle", "window-maximized"});
}

Result event_loop(const Mpv& mpv, const PlayRequest& request) {
  // Keeps the subtitle from being added again if a file is reported as loaded more than once.
  bool subtitle_tried = false;
  for (;;) {
    // A negative timeout waits until an event comes. The event's memory belongs to the library and
    // is good until the next wait.
    const mpv_api::Event* event = mpv.api().wait_event(mpv.handle(), -1.0);
    if (event == nullptr) continue;
    switch (event->event_id) {
      case mpv_api::kEventShutdown:
        return {};
      case mpv_api::kEventEndFile:
        if (event->data != nullptr) {
          const auto* end = static_cast<const mpv_api::EndFile*>(event->data);
          // Just the error reason ends the loop. After other reasons it goes on and waits for the
          // shutdown event.
          if (end->reason == mpv_api::kEndFileReasonError) {
            return std::unexpected(PlayError::failed(mpv.error_text(end->error)));
          }
        }
        break;
      case mpv_api::kEventFileLoaded:
        if (request.subtitle && !subtitle_tried) {
          subtitle_tried = true;
          (void)mpv.command({"sub-add", request.subtitle->c_str(), "select"});
        }
        break;
      case mpv_api::kEventPropertyChange:
        // The number is the one run passed to observe_property. The observation asks for no value,
        // so leave_fullscreen reads the property itself.
        if (event->reply_userdata == 1) leave_fullscreen(mpv);
        break;
      default:
        break;
    }
  }
}

Result run(const Mpv& mpv, const PlayRequest& request) {
  if (auto r = set_option(mpv, "config", "no"); !r) return r;
  // Without a file the player would quit at once; "once" lets it wait for the loadfile below and
  // shut down after that playback. This and "config" must succeed, unlike the options in the list.
  if (auto r = set_option(mpv, "idle", "once"); !r) return r;
  std::vector<std::pair<std::string, std::string>> options = {
      {"force-window", "yes"},
      {"osc", "yes"},
      {"input-default-bindings", "yes"},
      {"input-vo-keyboard", "yes"},
      {"keep-open", "yes"},
      {"ytdl", "no"},
      {"hwdec", "auto-safe"},
      {"audio-fallback-to-null", "yes"},
      {"sub-auto", "fuzzy"},
      {"autofit-larger", "90%x90%"},
      {"screenshot-directory", "~~desktop/"},
      {"title", window_title(request.video)},
  };
  if (request.codepage) options.emplace_back("sub-codepage", *request.codepage);
  // An option this library does not know only loses that option.
  for (const auto& [name, value] : options) (void)set_option(mpv, name, value);

  if (const int r = mpv.api().initialize(mpv.handle()); r < 0) {
    return std::unexpected(PlayError::failed("mpv_initialize: " + mpv.error_text(r)));
  }
  (void)mpv.api().observe_property(mpv.handle(), 1, "fullscreen", mpv_api::kFormatNone);
  // Success means the command was accepted. A file that cannot be opened is reported later, as an
  // end-of-file event with an error.
  if (const int r = mpv.command({"loadfile", request.video.c_str()}); r < 0) {
    return std::unexpected(PlayError::failed("loadfile: " + mpv.error_text(r)));
  }
  return event_loop(mpv, request);
}

}  // namespace

std::expected<void, PlayError> play(const std::filesystem::path& library,
                                    const PlayRequest& request) {
  if (auto r = check_path(request.video, "파일"); !r) return r;
  if (request.subtitle) {
    if (auto r = check_path(*request.subtitle, "자막"); !r) return r;
  }
  // Checked here as well as in read_args, so the rule also holds for a request that did not come
  // from a command line.
  if (request.codepage && !accepted_codepage(*request.codepage)) {
    return std::unexpected(PlayError::bad_request(
        "자막 인코딩 " + escaped_quoted(*request.codepage) + " 는 허용하지 않는다"));
  }
  struct stat st {};
  if (::stat(library.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::unexpected(PlayError::no_library());
  }
  std::error_code ec;
  // dlopen searches the system's library folders for a name without a slash; an absolute path
  // makes it load the very file tested above.
  const auto absolute = std::filesystem::absolute(library, ec);
  if (ec) return std::unexpected(PlayError::broken(ec.message()));
  auto api = load_mpv(absolute);
  if (!api) return std::unexpected(api.error());

  const std::uint64_t version = api->client_api_version();
  // The major version is in the bits above the low 16 and the minor in those 16: 0x20003 is 2.3
  // and masks to 0x20000. A different minor is accepted. Checked before create, the first call
  // that depends on the interface.
  if ((version & ~std::uint64_t{0xFFFF}) != (kApiMajor << 16)) {
    return std::unexpected(PlayError::wrong_version(version));
  }
  mpv_api::Handle* handle = api->create();
  if (handle == nullptr) {
    return std::unexpected(PlayError::failed("mpv_create 가 핸들을 만들지 못했다"));
  }
  // Takes over the handle, so it must be built right after the null check, before anything else
  // can return.
  const Mpv mpv(*api, handle);
  return run(mpv, request);
}

}  // namespace zelto_play
