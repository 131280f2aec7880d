/*
 * Holds the page's side of the call bridge as script text, and the checks and encodings for its
 * messages. bridge_script fills the launch's key into the main-frame script, whose invoke sends
 * JSON with key, cmd and args. parse_envelope reads that text, judge decides its fate by key and
 * page address, and reply_text writes the JSON that invoke unpacks. event_script goes the other
 * way and calls the listeners the page registered. The field names in the script and in the C++
 * functions must change together.
 */
#include "zelto_desktop_lib/shell/bridge.hpp"

#include "zelto_desktop_lib/shell/config.hpp"

#include <zelto_base/base64.hpp>
#include <zelto_base/record.hpp>

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace zelto_desktop_lib::shell {

// Draws 16 random bytes and writes them as 32 lowercase hex digits. Hex needs no escaping, which
// lets the key stand inside the script's string literal and its hand-joined JSON.
std::string make_invocation_key() {
  std::array<unsigned char, 16> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const auto n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    // Without randomness the key would be guessable; no launch goes on without it.
    if (n < 0) throw std::runtime_error("getrandom failed");
    // getrandom may deliver fewer bytes than asked, so the loop fills the rest.
    got += static_cast<std::size_t>(n);
  }
  std::string key;
  // Two digits and the terminating NUL; "%02x" keeps the leading zero, so byte 10 becomes "0a" and
  // the key length is fixed.
  char hex[3];
  for (auto b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    key += hex;
  }
  return key;
}

namespace {

// The main frame alone gets the bridge and its key; the functions it relies on are taken
// before any page script runs. The key is joined into the call as text and never passed
// through JSON.stringify, so no toJSON a page installs can see it.
constexpr std::string_view kScript = R"JS((() => {
  if (window.__ZELTO__ || window !== window.top || window.location.origin !== "@ORIGIN@") return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.zelto;
  if (!handler) return;
  const KEY = "@KEY@";
  const MEDIA_FILES = "@MEDIA@";
  // No GPU: WebGL draws on the CPU, which the page cannot tell from the renderer's name.
  const SOFTWARE_RENDER = @SOFTWARE@;
  // Audio and video elements read through the media server when there is one; everything
  // else, fetches included, keeps the asset protocol.
  const MEDIA = /\.(mp4|m4v|mov|mkv|webm|avi|wmv|flv|mpe?g|m2ts|ts|3gp|ogv|mp3|m4a|aac|flac|wav|ogg|oga|opus|wma|aiff?)$/i;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const listeners = new Map();
  let nextId = 1;
  const bytesOf = (b64) => {
    const s = atob(b64);
    const out = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
    return out;
  };
  const bridge = {
    invoke(cmd, args) {
      let text;
      try {
        const name = stringify(String(cmd));
        const body = stringify(args === undefined ? {} : args);
        text = '{"key":"' + KEY + '","cmd":' + name + ',"args":' + (body === undefined ? "null" : body) + "}";
      } catch (e) {
        return Promise.reject(String(e));
      }
      return post(text).then((reply) => {
        const r = parse(reply);
        if (r.ok) return "bytes" in r ? bytesOf(r.bytes) : r.value;
        throw r.error;
      });
    },
    listen(event, cb) {
      const id = nextId++;
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event).set(id, cb);
      return () => {
        const m = listeners.get(event);
        if (m) m.delete(id);
      };
    },
    softwareRender: SOFTWARE_RENDER,
    fileUrl(path) {
      const p = String(path);
      const base = MEDIA_FILES && MEDIA.test(p) ? MEDIA_FILES : "asset://localhost";
      return base + p.split("/").map(encodeURIComponent).join("/");
    },
  };
  Object.defineProperty(bridge, "__event", {
    value: (event, payload) => {
      const m = listeners.get(event);
      if (!m) return;
      for (const cb of Array.from(m.values())) {
        try { cb(payload); } catch (e) { console.error(e); }
      }
    },
  });
  Object.freeze(bridge);
  Object.defineProperty(window, "__ZELTO__", { value: bridge, writable: false, configurable: false });
})();
)JS";

// Frames inside the page hold no key: their calls are refused where they are made, as the
// back end would refuse a page of another origin.
constexpr std::string_view kFrameScript = R"JS((() => {
  if (window === window.top || window.__ZELTO__) return;
  const refuse = (cmd) => Promise.reject("Command " + String(cmd) + " not allowed by ACL");
  const bridge = Object.freeze({
    invoke: refuse,
    listen: () => () => {},
  });
  Object.defineProperty(window, "__ZELTO__", { value: bridge, writable: false, configurable: false });
})();
)JS";

void replace_all(std::string& s, std::string_view what, std::string_view with) {
  // The search resumes after the inserted text, so a value that contains the marker itself cannot
  // loop forever. `what` must not be empty.
  for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

// Gives null both when the member is absent and when it is not a string. The pointer refers into
// obj and lasts only as long as it does.
const std::string* text_of(const zelto_base::json::Node& obj, std::string_view key) {
  const auto* n = obj.find(key);
  return n != nullptr && n->kind == zelto_base::json::Kind::string ? &n->text : nullptr;
}

}  // namespace

std::string bridge_script(std::string_view key, std::string_view media_prefix,
                          bool software_render) {
  std::string s(kScript);
  replace_all(s, "@KEY@", key);
  replace_all(s, "@ORIGIN@", kPageOrigin);
  replace_all(s, "@MEDIA@", media_prefix);
  // This marker stands outside quotes in the script, so its value must be a JavaScript literal.
  replace_all(s, "@SOFTWARE@", software_render ? "true" : "false");
  return s;
}

std::string frame_script() {
  return std::string(kFrameScript);
}

// After the origin only the end or a "/" may follow. A plain prefix test would also accept a
// longer host name that merely begins with the same text.
bool is_own_page(std::string_view uri) {
  return uri == kPageOrigin ||
         (uri.starts_with(kPageOrigin) && uri.substr(kPageOrigin.size()).starts_with("/"));
}

// Checks only the shape of a call; whether the key is right is left to judge. Missing or
// non-string key or cmd is an error, while missing args leave the Envelope's default.
std::expected<Envelope, std::string> parse_envelope(std::string_view text) {
  auto doc = zelto_base::json::parse(text);
  if (!doc) return std::unexpected(doc.error().message);
  if (!doc->is_object()) return std::unexpected(std::string("a call is a JSON object"));
  Envelope e;
  const auto* key = text_of(*doc, "key");
  const auto* cmd = text_of(*doc, "cmd");
  if (key == nullptr || cmd == nullptr)
    return std::unexpected(std::string("a call needs key and cmd"));
  // Copied, because key and cmd point into doc, which ends with this function.
  e.key = *key;
  e.cmd = *cmd;
  if (auto args = doc->take("args")) e.args = std::move(*args);
  return e;
}

bool same_key(std::string_view given, std::string_view key) {
  // An empty launch key matches nothing, not even an empty given key.
  if (key.empty() || given.size() != key.size()) return false;
  // Differences are gathered over the full length with no early exit, so the time taken does not
  // tell how many leading characters were right.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < key.size(); ++i)
    diff |= static_cast<unsigned char>(given[i] ^ key[i]);
  return diff == 0;
}

// The key is checked first: a caller without it is dropped whatever its address, and only a caller
// that holds the key learns of a refusal.
Verdict judge(const Envelope& call, std::string_view key, std::string_view main_frame_uri) {
  if (!same_key(call.key, key)) return Verdict::drop;
  if (!is_own_page(main_frame_uri)) return Verdict::refuse;
  return Verdict::dispatch;
}

// Same wording as the refusal in kFrameScript, so a page sees one text wherever the call was
// turned down.
std::string not_allowed_text(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}

std::string reply_text(const Answer& answer) {
  switch (answer.kind) {
    case Answer::Kind::reply:
      // text is inserted raw and must already be valid JSON, or the page's parse of the reply
      // throws.
      return "{\"ok\":true,\"value\":" + answer.text + "}";
    case Answer::Kind::bytes:
      // The member name "bytes" is what makes invoke decode the reply to a Uint8Array. Base64 has
      // no characters that JSON must escape.
      return "{\"ok\":true,\"bytes\":\"" + zelto_base::base64(answer.bytes) + "\"}";
    case Answer::Kind::dispatch_failure:
    case Answer::Kind::api_error:
      break;
  }
  // Both failure kinds end here; the page's invoke rejects with the value of "error".
  return "{\"ok\":false,\"error\":" + zelto_base::record::compact(answer.rejection()) + "}";
}

// The event name passes through JSON too, so quotes in it cannot break the script. The leading
// test makes the call do nothing on a page without the bridge.
std::string event_script(std::string_view event, const Json& payload) {
  return "window.__ZELTO__ && window.__ZELTO__.__event(" +
         zelto_base::record::compact(Json(std::string(event))) + "," +
         zelto_base::record::compact(payload) + ");";
}

}  // namespace zelto_desktop_lib::shell
