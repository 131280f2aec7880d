// The command bridge between the page and the dispatcher: the start-up script that gives
// the page `window.__ZELTO__`, the envelope of one call, who may call, and what goes back.
#pragma once

#include "zelto_desktop_lib/command.hpp"

#include <zelto_base/json.hpp>

#include <string>
#include <string_view>

namespace zelto_desktop_lib::shell {

// 128 random bits as hex, made once per launch.
std::string make_invocation_key();

// Compares a given key with the launch's in constant time; an empty key matches nothing.
bool same_key(std::string_view given, std::string_view key);

// The user script injected at document start into every frame. Audio and video files are
// addressed under `media_prefix` ("http://asset.localhost/<token>" of the media server) when
// one is given, every other file under the asset protocol.
std::string bridge_script(std::string_view key, std::string_view media_prefix = "");

// One call as the page sends it: {"key","origin","top","cmd","args"}.
struct Envelope {
  std::string key;
  std::string origin;  // the frame's origin, taken before any page script ran
  bool top = false;    // the frame is the main frame
  std::string cmd;
  zelto_base::json::Node args;
};

std::expected<Envelope, std::string> parse_envelope(std::string_view text);

enum class Verdict : std::uint8_t { drop, refuse, dispatch };

// Wrong key: dropped unanswered. Not the app's own page in the main frame: refused.
Verdict judge(const Envelope& call, std::string_view key, std::string_view app_origin);

std::string not_allowed_text(std::string_view name);  // "Command {name} not allowed by ACL"

// What the page's promise settles with: {"ok":true,"value":…}, {"ok":true,"bytes":"base64"}
// or {"ok":false,"error":…}.
std::string reply_text(const Answer& answer);

// The script that hands one event to the page's listeners.
std::string event_script(std::string_view event, const Json& payload);

}  // namespace zelto_desktop_lib::shell
