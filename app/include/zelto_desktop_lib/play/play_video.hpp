// Sending a video to the player helper: the running executable in its "--play" mode,
// started as a child process and watched by a thread of its own, which reports an
// unsuccessful end as the event "play-ended" {path, code}.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/events.hpp"

#include <zelto_platform/child.hpp>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib {

// Whether the player's media library is where the helper looks for it (beside the
// executable, in its "mpv" folder, or where ZELTO_LIBMPV points). A library that is there
// but cannot be used still counts; the helper then ends with status 3.
bool player_available();

// Checks the request, starts the helper and answers at once; the player's own failures
// arrive later as "play-ended".
std::expected<void, ApiError> play_video(const std::shared_ptr<EventSink>& events,
                                         const std::string& path,
                                         const std::optional<std::string>& subtitle,
                                         const std::optional<std::string>& lang);

}  // namespace zelto_desktop_lib

namespace zelto_desktop_lib::play {

// The subtitle code page for the interface's language: "cp949" for Korean, for no
// language and for a code of no known language; none for the seven others.
std::optional<std::string> codepage_for(const std::optional<std::string>& lang);

// Runs `body` on a thread of its own that nobody joins; throws std::system_error when
// the thread cannot be started.
using ThreadStart = std::function<void(std::function<void()> body)>;
void detached_thread(std::function<void()> body);

// Waits for the child and emits "play-ended" with `path` when it exits non-zero.
void wait_thread(zelto_platform::Child child, const std::shared_ptr<EventSink>& events,
                 const std::string& path);

// Starts `program` with `args` and its waiting thread. When the thread cannot be
// started the child is killed and reaped and the answer is "err-generic".
std::expected<void, ApiError> start(const std::string& program,
                                    const std::vector<std::string>& args,
                                    const std::shared_ptr<EventSink>& events,
                                    const std::string& path,
                                    const ThreadStart& start_thread = detached_thread);

}  // namespace zelto_desktop_lib::play
