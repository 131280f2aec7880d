/*
 * Tests a provider connection: builds a small request for its dialect, sends it once and reports a
 * code, the time taken and a short detail. test runs the steps in order: test_request, secrets,
 * http_post, then read_test, which sorts an error status into a failure class. A 2xx reply is
 * judged by its JSON shape, and its words are not compared with the OK that was asked for. Error
 * text goes through scrub before it is clipped. The general AI requests use secrets, scrub and
 * error_message as well.
 */
#include "zelto_desktop_lib/ai/conntest.hpp"

#include "zelto_desktop_lib/ai/http.hpp"

#include <zelto_ai/qiv.hpp>
#include <zelto_base/text.hpp>
#include <zelto_platform/http.hpp>

#include <algorithm>
#include <array>

namespace zelto_desktop_lib::ai {

namespace {

using nlohmann::json;
using zelto_ai::Dialect;
using zelto_ai::ProviderKind;

constexpr std::string_view kSystem = "This is a connection test. Reply with the single word OK.";
constexpr std::string_view kUser = "ping";

// Changes only A to Z, whatever the locale. Bytes of multi-byte UTF-8 characters lie outside that
// range and stay as they are.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The first `count` characters (not bytes) of the text.
std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; at < text.size() && n < count; ++n) {
    // Takes the lead byte; the loop after it takes the continuation bytes, whose top two bits are
    // 10. With "é1" and a count of 1, at ends at 2, so no character is cut in half.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return std::string(text.substr(0, at));
}

// The pointer leads into j and is valid only while j lives unchanged. The object test comes first
// because http_post hands over JSON null for a body it could not parse.
const std::string* text_member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

bool has_kind(const json& j, const char* key, json::value_t kind) {
  if (!j.is_object()) return false;
  auto it = j.find(key);
  return it != j.end() && it->type() == kind;
}

// A missing model name is no failure: the test still passes and reports no model.
std::optional<std::string> model_member(const json& reply, const char* key) {
  if (const auto* m = text_member(reply, key)) return *m;
  return std::nullopt;
}

// Looks for the configured model in the server's list and returns the name as the server spells
// it. No models array is a format failure; a list without the model is a model failure whose
// detail shows what the server does have.
std::expected<std::optional<std::string>, conntest::TestFailure> read_ollama_tags(
    const zelto_ai::ProviderConfig& config, const json& reply) {
  using conntest::FailureClass;
  if (!has_kind(reply, "models", json::value_t::array)) {
    return std::unexpected(conntest::TestFailure{FailureClass::format, std::nullopt});
  }
  std::vector<std::string> names;
  for (const auto& entry : reply["models"]) {
    if (!entry.is_object()) continue;
    if (const auto* n = text_member(entry, "name")) {
      names.push_back(*n);
    } else if (const auto* m = text_member(entry, "model")) {
      names.push_back(*m);
    }
  }
  const std::string wanted = lower_ascii(zelto_base::text::trim_white_space(config.model));
  // A name without a tag also matches its latest tag: "demo" finds "demo:latest" but not
  // "demo:7b", and "demo:7b" finds only itself. Letter case is ignored on both sides.
  const bool bare = wanted.find(':') == std::string::npos;
  for (const auto& name : names) {
    const std::string listed = lower_ascii(name);
    if (listed == wanted || (bare && listed == wanted + ":latest")) return name;
  }
  std::string shown;
  // Six names at most keep the detail short; an empty list gives no detail instead of an empty
  // string.
  for (std::size_t i = 0; i < names.size() && i < 6; ++i) {
    shown += (i == 0 ? "" : ", ") + names[i];
  }
  return std::unexpected(conntest::TestFailure{
      FailureClass::model, names.empty() ? std::nullopt : std::optional<std::string>(shown)});
}

// Leaves ok and model at their initial values; the success path at the end of test is what sets
// them.
TestReport failed(std::uint64_t ms, std::string_view code, std::optional<std::string> detail) {
  TestReport r;
  r.ms = ms;
  r.code = std::string(code);
  r.detail = std::move(detail);
  return r;
}

}  // namespace

// Counts characters, not bytes: a text of 200 stays whole, while one of 201 becomes its first 199
// and an ellipsis, 200 again.
std::string clip_detail(std::string_view text) {
  const std::string_view t = zelto_base::text::trim_white_space(text);
  if (zelto_base::text::char_count(t) <= 200) return std::string(t);
  return first_chars(t, 199) + "…";
}

// Blocks until the reply is in or kTestLimit ends the wait. Failures found before anything is sent
// report 0 ms.
TestReport test(const zelto_ai::ProviderConfig& config, const std::optional<std::string>& key) {
  auto request = conntest::test_request(config, key);
  if (!request) {
    if (request.error().kind == zelto_ai::AiError::Kind::NotConnected) {
      return failed(0, "ai-not-connected", std::nullopt);
    }
    return failed(0, "ai-test-format", request.error().display());
  }
  // Read from the finished request and not from the key argument, so masking works on the value as
  // it is sent. An empty list means that no key header goes out, and then the plain http check
  // below does not apply.
  const auto secrets = conntest::secrets(*request);
  // The HTTP layer refuses to send a key over plain http to another computer; say that,
  // rather than that the server could not be reached.
  if (!secrets.empty() && request->url.starts_with("http://") &&
      !zelto_platform::http::is_loopback(request->url)) {
    return failed(0, "ai-test-insecure", std::nullopt);
  }
  // steady_clock does not jump when the system time is changed. The time covers the exchange and
  // the parsing of the reply.
  const auto start = std::chrono::steady_clock::now();
  auto reply = http_post(*request, kTestLimit);
  const auto took = std::chrono::steady_clock::now() - start;
  const auto ms = static_cast<std::uint64_t>(std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  if (!reply) {
    // Scrub first, then clip: clipping first could cut a key in two, and scrub would no longer
    // recognise the piece that is left.
    return failed(ms, conntest::code_of(conntest::FailureClass::network),
                  clip_detail(conntest::scrub(reply.error(), secrets)));
  }
  auto read = conntest::read_test(config, reply->status, reply->json);
  if (!read) {
    std::optional<std::string> detail;
    if (read.error().detail) {
      std::string clipped = clip_detail(conntest::scrub(*read.error().detail, secrets));
      // Detail that is empty after trimming is left out, so the report does not carry a blank one.
      if (!clipped.empty()) detail = std::move(clipped);
    }
    return failed(ms, conntest::code_of(read.error().what), std::move(detail));
  }
  TestReport ok;
  ok.ok = true;
  ok.ms = ms;
  ok.model = *read;
  return ok;
}

}  // namespace zelto_desktop_lib::ai

namespace zelto_desktop_lib::ai::conntest {

std::string_view code_of(FailureClass c) {
  // Indexed by the number of the enum member, so this order must match the order in which
  // FailureClass declares them; a member added there needs a code here.
  static constexpr std::array<std::string_view, 6> kCodes{"ai-test-unauthorized", "ai-test-model",
                                                          "ai-test-network",      "ai-test-rate",
                                                          "ai-test-server",       "ai-test-format"};
  return kCodes[static_cast<std::size_t>(c)];
}

// Collects the header values that must not show up in messages. Names are compared in lower case
// because HTTP header names ignore case. Empty values are left out, since test takes an empty list
// to mean that no key is sent.
std::vector<std::string> secrets(const zelto_ai::wire::Request& request) {
  std::vector<std::string> out;
  for (const auto& h : request.headers) {
    const std::string name = lower_ascii(h.name);
    if (name == "authorization") {
      // The prefix is stripped so that the bare key is masked even where a server repeats it
      // without "Bearer".
      std::string_view v = h.value;
      while (v.starts_with("Bearer ")) v.remove_prefix(7);
      if (!v.empty()) out.emplace_back(v);
    } else if ((name == "x-api-key" || name == "x-goog-api-key") && !h.value.empty()) {
      out.push_back(h.value);
    }
  }
  return out;
}

// Works in two passes: secrets become three stars, then a word containing stars or bullets becomes
// just the stars. With the secret "abcd1234", "key=abcd1234, bad" turns into "key=***, bad" and
// then into "*** bad".
std::string scrub(std::string text, const std::vector<std::string>& secrets) {
  for (const auto& s : secrets) {
    // A secret of three bytes or fewer would match inside ordinary words and make the message
    // unreadable.
    if (s.size() <= 3) continue;
    // The search goes on behind the three stars just written, so the replacement is not searched
    // again and the loop ends even for a secret made of stars.
    for (auto at = text.find(s); at != std::string::npos; at = text.find(s, at + 3)) {
      text.replace(at, s.size(), "***");
    }
  }
  std::string out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t space = text.find(' ', i);
    const std::string_view piece = std::string_view(text).substr(
        i, space == std::string::npos ? std::string::npos : space - i);
    // This also catches a key that the server masked in part, such as "ab***yz", whose visible
    // ends would otherwise stay.
    const bool masked =
        piece.find("***") != std::string_view::npos || piece.find("•••") != std::string_view::npos;
    out += masked ? std::string_view("***") : piece;
    if (space == std::string::npos) break;
    // The space is put back only between pieces, so the spacing is kept: two spaces in a row give
    // an empty piece and come out as two spaces.
    out += ' ';
    i = space + 1;
  }
  return out;
}

// The first match wins: error.message, error as a string, detail as a string, message, then a
// detail of another type written out as JSON. For {"error":{"code":5},"message":"x"} the error
// object holds no text, so the result is "x". With none of these, the first 200 characters of the
// raw text are used.
std::string error_message(const json& reply, std::string_view text) {
  if (reply.is_object()) {
    if (auto e = reply.find("error"); e != reply.end()) {
      if (const auto* m = text_member(*e, "message")) return *m;
      if (e->is_string()) return e->get<std::string>();
    }
    if (const auto* d = text_member(reply, "detail")) return *d;
    if (const auto* m = text_member(reply, "message")) return *m;
    if (auto d = reply.find("detail"); d != reply.end() && !d->is_null()) {
      return zelto_ai::wire::dump(*d);
    }
  }
  return first_chars(zelto_base::text::trim_white_space(text), 200);
}

// The status decides, and the message counts only for 400 and 422. There the key words are tried
// before "model": a 400 with "API key not valid for this model" is unauthorized, "unknown model"
// is model, and anything else is format.
FailureClass classify(std::uint16_t status, std::string_view message) {
  const std::string t = lower_ascii(message);
  static constexpr std::array<std::string_view, 8> kKeyWords{
      "api key",      "api_key",        "apikey",     "x-api-key",
      "unauthorized", "authentication", "permission", "credential"};
  const bool key_words = std::any_of(kKeyWords.begin(), kKeyWords.end(), [&](std::string_view w) {
    return t.find(w) != std::string::npos;
  });
  if (status == 401 || status == 402 || status == 403) return FailureClass::unauthorized;
  if (status == 400 || status == 422) {
    if (key_words) return FailureClass::unauthorized;
    return t.find("model") != std::string::npos ? FailureClass::model : FailureClass::format;
  }
  if (status == 404) return FailureClass::model;
  if (status == 408) return FailureClass::network;
  if (status == 429) return FailureClass::rate;
  // Takes the client errors not handled above, such as 405 or 409. Those from 430 to 499 reach the
  // last return, with the same result.
  if (status >= 400 && status <= 428) return FailureClass::format;
  if (status >= 500 && status <= 599) return FailureClass::server;
  return FailureClass::format;
}

// Ollama is asked for its list of installed models, so no model has to run. A judge gets a single
// question, and the other dialects get their usual chat request with the output held to 16 tokens.
std::expected<zelto_ai::wire::Request, zelto_ai::AiError> test_request(
    const zelto_ai::ProviderConfig& config, const std::optional<std::string>& key) {
  const Dialect dialect = zelto_ai::spec(config.kind).dialect();
  if (dialect == Dialect::OllamaChat) {
    // Without a model name there is nothing to look for in the list; test reports this error as
    // ai-not-connected and sends nothing.
    if (zelto_base::text::blank(config.model)) {
      return std::unexpected(zelto_ai::AiError::not_connected());
    }
    zelto_ai::wire::Request r;
    r.url = zelto_ai::wire::trim_base(config.base_url) + "/api/tags";
    r.headers = {{"accept", "application/json"}};
    r.get = true;
    return r;
  }
  if (dialect == Dialect::Judge) {
    zelto_ai::qiv::Question ping{"ping", zelto_ai::qiv::Noul{"Is this a connection test?", {}, {}}};
    return zelto_ai::qiv::request(config, key, json{{"purpose", "connection test"}}, {ping});
  }
  auto r = zelto_ai::wire::build_request(config, key, kSystem, kUser);
  if (!r) return r;
  // A reference into the request, so the edits below change what is returned.
  json& body = r->body;
  switch (dialect) {
    case Dialect::Anthropic:
      body["max_tokens"] = 16;
      // Erasing a member that is not there does nothing, so this works whether or not
      // build_request added it.
      body.erase("fallbacks");
      std::erase_if(r->headers, [](const auto& h) { return h.name == "anthropic-beta"; });
      break;
    case Dialect::OpenAiChat:
      // A reply format that asks for JSON would clash with the single word asked for in kSystem.
      body.erase("response_format");
      // The limit has two names within this dialect; exactly one of them is set here, depending on
      // the kind.
      if (config.kind == ProviderKind::OpenAiCompatible || config.kind == ProviderKind::Kimi) {
        body["max_completion_tokens"] = 16;
      } else {
        body["max_tokens"] = 16;
      }
      break;
    case Dialect::Gemini:
      // Replaces the whole object, so other generation settings made by build_request do not
      // remain.
      body["generationConfig"] = json{{"maxOutputTokens", 16}};
      break;
    default:
      break;
  }
  return r;
}

std::expected<std::optional<std::string>, TestFailure> read_test(
    const zelto_ai::ProviderConfig& config, std::uint16_t status, const json& reply) {
  const Dialect dialect = zelto_ai::spec(config.kind).dialect();
  if (status < 200 || status > 299) {
    // The raw text is passed as empty, so a reply without a readable message gives a detail of
    // just "HTTP 502", for instance.
    const std::string message = error_message(reply, "");
    // For Ollama a 404 concerns the address of the model list, not a model, so it is taken out
    // before classify would call it a model failure.
    const FailureClass what = status == 404 && dialect == Dialect::OllamaChat
                                  ? FailureClass::format
                                  : classify(status, message);
    std::string detail = "HTTP " + std::to_string(status);
    if (!message.empty()) detail += ": " + message;
    return std::unexpected(TestFailure{what, std::move(detail)});
  }
  const TestFailure not_its_format{FailureClass::format, std::nullopt};
  switch (dialect) {
    case Dialect::Anthropic:
      if (!has_kind(reply, "content", json::value_t::array)) return std::unexpected(not_its_format);
      return model_member(reply, "model");
    case Dialect::OpenAiChat:
      if (!has_kind(reply, "choices", json::value_t::array)) return std::unexpected(not_its_format);
      return model_member(reply, "model");
    case Dialect::Gemini:
      // Gemini can answer a blocked prompt with promptFeedback and no candidates; that reply still
      // proves that the connection works.
      if (!has_kind(reply, "candidates", json::value_t::array) &&
          !has_kind(reply, "promptFeedback", json::value_t::object)) {
        return std::unexpected(not_its_format);
      }
      return model_member(reply, "modelVersion");
    case Dialect::Judge:
      if (!has_kind(reply, "answers", json::value_t::object))
        return std::unexpected(not_its_format);
      return model_member(reply, "model");
    case Dialect::OllamaChat:
      return read_ollama_tags(config, reply);
  }
  return std::unexpected(not_its_format);
}

}  // namespace zelto_desktop_lib::ai::conntest
