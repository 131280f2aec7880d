#include "zelto_share/http.hpp"

#include "zelto_share/validate.hpp"

#include <zelto_base/json.hpp>
#include <zelto_base/text.hpp>

#include <charconv>

namespace zelto_share::api {

namespace http = zelto_platform::http;
namespace record = zelto_base::record;
using zelto_base::json::Node;

namespace {

std::unexpected<ShareError> failed(ShareError e) {
  return std::unexpected(std::move(e));
}

// The first `n` Unicode scalar values of `text` (an invalid byte counts as one).
std::string first_chars(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size() && count < n; ++count) {
    (void)zelto_base::text::next_char(text, at);
  }
  return std::string(text.substr(0, at));
}

const Node* string_member(const Node* object, std::string_view name) {
  if (object == nullptr || !object->is_object()) return nullptr;
  const Node* m = object->find(name);
  return m != nullptr && m->kind == zelto_base::json::Kind::string ? m : nullptr;
}

ShareError status_error(std::uint16_t status, const std::string& body) {
  const auto parsed = zelto_base::json::parse(zelto_base::text::trim_white_space(body));
  const Node* e = parsed && parsed->is_object() ? parsed->find("error") : nullptr;
  const Node* code = string_member(e, "code");
  std::string c = code != nullptr ? code->text : "http_" + std::to_string(status);
  if (status == 422) {
    if (const Node* field = string_member(e, "field")) return error::Invalid{field->text, c};
  }
  const Node* message = string_member(e, "message");
  return error::Rejected{status, std::move(c),
                         message != nullptr ? message->text : first_chars(body, 200)};
}

template <class T>
Result<T> decode(const std::string& body) {
  auto v = record::decode<T>(body);
  if (!v) return failed(error::BadResponse{v.error()});
  return std::move(*v);
}

void add_param(std::string& path, bool& first, std::string_view key, std::string_view value) {
  path += first ? '?' : '&';
  first = false;
  path += http::escape(key);
  path += '=';
  path += http::escape(value);
}

// Only the service on this computer may be reached without TLS: the posts carry contacts
// and delete tokens.
bool plain_http_elsewhere(std::string_view url) {
  return url.starts_with("http://") && !http::is_loopback(url);
}

}  // namespace

std::optional<std::uint64_t> retry_after_seconds(std::string_view value) {
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if (!(b == '\t' || (b >= 0x20 && b <= 0x7E))) return std::nullopt;
  }
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc{} || end != value.data() + value.size()) return std::nullopt;
  return n;
}

Result<std::string> read_response(const std::expected<http::Reply, http::Error>& outcome) {
  if (!outcome) return failed(error::Network{outcome.error().message});
  const http::Reply& reply = *outcome;
  std::optional<std::uint64_t> retry;
  if (const auto v = http::header(reply, "retry-after")) retry = retry_after_seconds(*v);
  if (reply.status >= 200 && reply.status <= 299) return reply.body;
  if (reply.status == 404) return failed(error::NotFound{});
  if (reply.status == 429) return failed(error::RateLimited{retry});
  return failed(status_error(reply.status, reply.body));
}

std::string list_path(const Query& query) {
  std::string path = "/v1/shares";
  bool first = true;
  if (query.q) {
    const auto q = zelto_base::text::trim_white_space(*query.q);
    if (!q.empty()) add_param(path, first, "q", q);
  }
  if (query.kind) add_param(path, first, "kind", record::enum_name(*query.kind, kKinds));
  if (query.category && !query.category->empty())
    add_param(path, first, "category", *query.category);
  if (query.lang && !query.lang->empty()) add_param(path, first, "lang", *query.lang);
  add_param(path, first, "page", std::to_string(query.page));
  return path;
}

Http::Http(std::string_view base) {
  auto b = zelto_base::text::trim_white_space(base);
  while (b.ends_with('/')) b.remove_suffix(1);
  base_ = std::string(b);
}

Result<std::string> Http::send(http::Method method, std::string path,
                               std::vector<http::Header> headers, std::string body) const {
  http::Request r;
  r.method = method;
  r.url = base_ + path;
  if (plain_http_elsewhere(r.url)) {
    return failed(error::Network{
        "refusing plain http to a host other than this computer: posts carry contacts and "
        "delete tokens; use an https address"});
  }
  r.headers.push_back({"user-agent", std::string(kUserAgent)});
  r.headers.push_back({"accept", "application/json"});
  for (auto& h : headers) r.headers.push_back(std::move(h));
  r.body = std::move(body);
  r.timeout = timeout_;
  r.max_body = kMaxReplyBytes;
  r.max_redirects = 0;  // a redirect is a reply like any other, never followed
  return read_response(http::exchange(r));
}

Result<Created> Http::create(const NewPost& post) {
  auto normalized = validate::normalized(post);
  if (!normalized) return failed(normalized.error());
  auto body = record::compact(record::Json(*normalized));
  auto reply = send(http::Method::post, "/v1/shares", {{"content-type", "application/json"}},
                    std::move(body));
  if (!reply) return failed(reply.error());
  return decode<Created>(*reply);
}

Result<Page> Http::list(const Query& query) {
  auto reply = send(http::Method::get, list_path(query), {}, {});
  if (!reply) return failed(reply.error());
  return decode<Page>(*reply);
}

Result<Post> Http::get(std::string_view id) {
  if (auto r = validate::check_id(id); !r) return failed(r.error());
  auto reply = send(http::Method::get, "/v1/shares/" + std::string(id), {}, {});
  if (!reply) return failed(reply.error());
  return decode<Post>(*reply);
}

Result<void> Http::remove(std::string_view id, std::string_view token) {
  if (auto r = validate::check_id(id); !r) return r;
  if (auto r = validate::check_token(token); !r) return r;
  auto reply = send(http::Method::delete_, "/v1/shares/" + std::string(id),
                    {{"x-delete-token", std::string(token)}}, {});
  if (!reply) return failed(reply.error());
  return {};
}

Result<void> Http::report(std::string_view id, std::string_view reason) {
  if (auto r = validate::check_id(id); !r) return r;
  auto trimmed = validate::check_reason(reason);
  if (!trimmed) return failed(trimmed.error());
  record::Json j = record::Json::object();
  j["reason"] = *trimmed;
  auto reply = send(http::Method::post, "/v1/shares/" + std::string(id) + "/report",
                    {{"content-type", "application/json"}}, record::compact(j));
  if (!reply) return failed(reply.error());
  return {};
}

}  // namespace zelto_share::api
