/*
 * Carries out HTTP requests with libcurl and follows redirects itself, so that each new address is
 * checked before a secret is sent to it. A request goes through a loop that checks the headers,
 * the address and the time left, then has one hop performed and decides from the reply whether to
 * go on. During a hop, curl's callbacks fill a sink with headers and body and note why they
 * stopped it. A session keeps its curl handle, and with it open connections, between calls; a
 * request outside a session gets a handle of its own. Error messages have the secrets removed.
 */
#include "zelto_platform/http.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <utility>

namespace zelto_platform::http {

namespace {

using Clock = std::chrono::steady_clock;

// Runs before curl is first used; the public functions that reach curl each call it, and the flag
// makes concurrent first calls wait for one another.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool same_ascii(std::string_view a, std::string_view b) {
  // The size test keeps std::equal within `b`. The casts matter because tolower() is undefined for
  // negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

struct UrlParts {
  std::string scheme;
  std::string host;  // without brackets
  std::string port;
};

struct CurlUrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Curl allocates the text, so it is copied and given back with curl_free(). A missing part and a
// failure both give an empty string.
std::string url_part(CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(u, part, &text, flags) != CURLUE_OK || text == nullptr) return {};
  std::string out(text);
  curl_free(text);
  return out;
}

std::optional<UrlParts> parse_url(std::string_view url) {
  std::unique_ptr<CURLU, CurlUrlFree> u(curl_url());
  if (!u) return std::nullopt;
  const std::string text(url);
  // No flags are set, so an address without a scheme is refused rather than completed by a guess.
  if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  UrlParts p;
  p.scheme = url_part(u.get(), CURLUPART_SCHEME);
  std::transform(p.scheme.begin(), p.scheme.end(), p.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  p.host = url_part(u.get(), CURLUPART_HOST);
  // "[::1]" becomes "::1", the form inet_pton() takes in loopback_host().
  if (p.host.size() >= 2 && p.host.front() == '[' && p.host.back() == ']') {
    p.host = p.host.substr(1, p.host.size() - 2);
  }
  p.port = url_part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (p.scheme != "http" && p.scheme != "https") return std::nullopt;
  return p;
}

bool loopback_host(const std::string& host) {
  if (same_ascii(host, "localhost")) return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    return IN6_IS_ADDR_LOOPBACK(&v6) != 0;
  }
  return false;
}

// An Authorization header counts whatever it holds; others count when a secret appears anywhere in
// the value. Empty secrets are skipped because find() would match them in every value.
bool carries_secret(const Header& h, const std::vector<std::string>& secrets) {
  if (same_ascii(h.name, "authorization")) return true;
  return std::any_of(secrets.begin(), secrets.end(), [&](const std::string& s) {
    return !s.empty() && h.value.find(s) != std::string::npos;
  });
}

// A line break would end the header and begin another one, and a zero byte would cut the C string
// handed to curl.
bool splits_request(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// What the callbacks of one hop fill in.
struct Sink {
  std::string body;
  std::uint64_t received = 0;
  // When set, the body goes to this function piece by piece and `body` stays empty.
  const std::function<bool(std::string_view)>* to = nullptr;
  bool stopped = false;
  std::vector<Header> headers;
  std::size_t max_body = 0;
  bool too_large = false;
  const std::function<bool(std::uint64_t, std::uint64_t)>* progress = nullptr;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  // Taking less than was offered makes curl abort, and the flag tells kind_of() why. With a cap of
  // 10 and 8 bytes received, a piece of 3 is refused whole, so nothing beyond the cap is passed
  // on.
  if (sink->received + n > sink->max_body) {
    sink->too_large = true;
    return 0;  // curl stops with a write error
  }
  sink->received += n;
  if (sink->to) {
    if (!(*sink->to)(std::string_view(data, n))) {
      sink->stopped = true;
      return 0;
    }
    return n;
  }
  sink->body.append(data, n);
  return n;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // A new status line (an interim 100 reply came first) starts the list again.
  if (line.rfind("HTTP/", 0) == 0) {
    sink->headers.clear();
    return n;
  }
  const auto colon = line.find(':');
  // The blank line that ends the headers has no colon and is passed over here.
  if (colon == std::string_view::npos) return n;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // Repeated names stay as separate entries in the order received.
  sink->headers.push_back(Header{std::string(line.substr(0, colon)), std::string(value)});
  return n;
}

int on_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* sink = static_cast<Sink*>(user);
  // The caller's function takes the amount received first and the total second, the reverse of
  // curl's order. A non-zero return makes curl abort the transfer.
  const bool go = (*sink->progress)(static_cast<std::uint64_t>(now < 0 ? 0 : now),
                                    static_cast<std::uint64_t>(total < 0 ? 0 : total));
  return go ? 0 : 1;
}

ErrorKind kind_of(CURLcode code, const Sink& sink) {
  // The flags go first: both cases reach curl as the same write error, which the switch below
  // could not tell apart.
  if (sink.too_large) return ErrorKind::too_large;
  if (sink.stopped) return ErrorKind::stopped;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ErrorKind::resolve;
    case CURLE_COULDNT_CONNECT:
      return ErrorKind::connect;
    case CURLE_OPERATION_TIMEDOUT:
      return ErrorKind::timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return ErrorKind::tls;
    case CURLE_FILESIZE_EXCEEDED:
      return ErrorKind::too_large;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return ErrorKind::cut_off;
    case CURLE_ABORTED_BY_CALLBACK:
      return ErrorKind::stopped;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ErrorKind::bad_request;
    default:
      return ErrorKind::other;
  }
}

Error fail(ErrorKind kind, std::string message, const Request& r) {
  return Error{kind, scrub(std::move(message), r.secrets)};
}

}  // namespace

// Holds state that the callbacks change during a transfer, so a session serves one request at a
// time.
struct Session::Impl {
  std::unique_ptr<CURL, CurlFree> curl;
  std::function<bool()> on_connect;
  bool fresh_socket = false;  // a socket was made for the transfer under way
  bool refused = false;       // on_connect said no: that connection is not to be used again
};

namespace {

// Curl calls this when it makes a socket, and not when it takes up an open connection again.
int on_new_socket(void* user, curl_socket_t, curlsocktype) {
  static_cast<Session::Impl*>(user)->fresh_socket = true;
  return CURL_SOCKOPT_OK;
}

int before_sending(void* user, char*, char*, int, int) {
  auto* s = static_cast<Session::Impl*>(user);
  // Runs once the connection stands and before the request is sent. Reading the flag also clears
  // it, so on_connect is asked for new connections and not again for a reused one.
  if (!std::exchange(s->fresh_socket, false) || !s->on_connect || s->on_connect()) {
    return CURL_PREREQFUNC_OK;
  }
  s->refused = true;
  return CURL_PREREQFUNC_ABORT;
}

// What a redirect may change; the remaining settings are read from the Request on each hop.
struct Hop {
  Method method;
  std::string url;
  std::vector<Header> headers;
  bool send_body;
};

// One request without following anything. `redirect` receives the next address of a
// redirect reply.
std::expected<Reply, Error> perform(const Request& r, const Hop& hop, bool loopback,
                                    std::chrono::milliseconds left, std::string& redirect,
                                    Session::Impl* session) {
  std::unique_ptr<CURL, CurlFree> own;
  if (session) {
    if (!session->curl) session->curl.reset(curl_easy_init());
    // Also clears the pointers to the last call's error buffer and sink, which lived on a stack
    // frame that is gone.
    if (session->curl) curl_easy_reset(session->curl.get());  // the connection stays
  } else {
    own.reset(curl_easy_init());
  }
  CURL* c = session ? session->curl.get() : own.get();
  if (c == nullptr)
    return std::unexpected(fail(ErrorKind::other, "cannot start an HTTP client", r));
  char errbuf[CURL_ERROR_SIZE] = {};
  Sink sink;
  sink.max_body = r.max_body;
  if (r.sink) sink.to = &r.sink;

  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
  // Keeps curl from using signals for timeouts, which do not go well with threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_URL, hop.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Left to curl, a redirect would skip the checks in exchange_on().
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  if (session) {
    // A refused connection must not be picked up again, as a reused one passes before_sending()
    // without a question. The mark is cleared here, so just the next transfer is forced to connect
    // anew.
    if (std::exchange(session->refused, false)) curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    // A transfer that failed before before_sending() may have left the flag set.
    session->fresh_socket = false;
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, on_new_socket);
    curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, session);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, before_sending);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, session);
  } else {
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
  }
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  // Curl reads 0 as no limit at all, hence at least 1.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, left.count())));
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // decoded bodies count against the cap
  // Refuses early when the announced size is over the cap; on_body() catches replies that announce
  // none or grow when decoded.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.max_body));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &sink);
  if (r.proxy) curl_easy_setopt(c, CURLOPT_PROXY, r.proxy->c_str());
  if (r.no_proxy) {
    curl_easy_setopt(c, CURLOPT_NOPROXY, r.no_proxy->c_str());
  } else if (loopback) {
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");  // this computer is never reached through a proxy
  }
  if (r.progress) {
    sink.progress = &r.progress;
    // Curl calls the progress function only when this is switched off.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
  }

  switch (hop.method) {
    case Method::get:
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
      break;
    case Method::head:
      curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
      break;
    case Method::post:
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      break;
    case Method::put:
      // Changes just the verb; the body is attached below in the same way as for a POST.
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PUT");
      break;
    case Method::patch:
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PATCH");
      break;
    case Method::delete_:
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
  }
  if (hop.send_body && hop.method != Method::get && hop.method != Method::head) {
    // The explicit size lets a body contain zero bytes. Curl does not copy the data, so r.body has
    // to stay unchanged until the transfer ends.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.body.data());
  }

  std::unique_ptr<curl_slist, SlistFree> headers;
  auto add = [&headers](const std::string& line) {
    // A failed append returns null and leaves the list as it was. On success the old pointer must
    // be released first, since reset() would otherwise free the very list it is given.
    if (curl_slist* head = curl_slist_append(headers.get(), line.c_str())) {
      (void)headers.release();  // the same list, one entry longer
      headers.reset(head);
    }
  };
  for (const auto& h : hop.headers) {
    // "Name;" is curl's way of sending a header with an empty value.
    add(h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
  }
  add("Expect:");  // no 100-continue pause before large bodies
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(c);
  // Tested before the code, because curl reports the refusal as an abort by callback, which
  // kind_of() would turn into `stopped`.
  if (session && session->refused) {
    return std::unexpected(fail(ErrorKind::connect, "the server was not accepted", r));
  }
  if (code != CURLE_OK) {
    // Curl does not fill the buffer for each error; the general text for the code stands in then.
    std::string message = errbuf[0] != '\0' ? errbuf : curl_easy_strerror(code);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (sink.too_large) {
      message = "reply larger than " + std::to_string(r.max_body) + " bytes";
    }
    return std::unexpected(fail(kind_of(code, sink), std::move(message), r));
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  char* next = nullptr;
  // The address comes out absolute even if the server sent a relative one. The string belongs to
  // the handle, so it is copied before the handle can go.
  if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next != nullptr) {
    redirect = next;
  }
  Reply reply;
  reply.status = static_cast<std::uint16_t>(status);
  reply.headers = std::move(sink.headers);
  reply.body = std::move(sink.body);
  // The address that gave this reply, which after redirects differs from the one asked for.
  reply.url = hop.url;
  return reply;
}

bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::string scrub(std::string text, const std::vector<std::string>& secrets) {
  for (const auto& s : secrets) {
    if (s.empty()) continue;
    // The search goes on behind the three stars just written; otherwise a secret such as "*" would
    // match its own replacement without end.
    for (auto at = text.find(s); at != std::string::npos; at = text.find(s, at + 3)) {
      text.replace(at, s.size(), "***");
    }
  }
  return text;
}

std::string escape(std::string_view text) {
  global_init();
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) return {};
  char* out = curl_easy_escape(curl.get(), text.data(), static_cast<int>(text.size()));
  // An empty result therefore also stands for a failure.
  if (out == nullptr) return {};
  std::string s(out);
  curl_free(out);
  return s;
}

bool is_loopback(std::string_view url) {
  global_init();
  auto parts = parse_url(url);
  // An address that cannot be parsed, or is neither http nor https, counts as not local.
  return parts && loopback_host(parts->host);
}

std::optional<std::string_view> header(const Reply& reply, std::string_view name) {
  for (const auto& h : reply.headers) {
    // The first match wins. The view points into the reply and must not outlive it.
    if (same_ascii(h.name, name)) return std::string_view(h.value);
  }
  return std::nullopt;
}

namespace {

std::expected<Reply, Error> exchange_on(const Request& r, Session::Impl* session) {
  // One deadline covers all hops: with 30 s allowed and 12 s spent on the first, the second gets
  // 18 s.
  const auto deadline = Clock::now() + r.timeout;
  Hop hop{r.method, r.url, r.headers, true};
  // Checked once before anything is sent; redirects can remove headers but add none.
  for (const auto& h : hop.headers) {
    if (h.name.empty() || splits_request(h.name) || splits_request(h.value) ||
        h.name.find(':') != std::string::npos) {
      return std::unexpected(fail(ErrorKind::bad_request, "invalid header " + h.name, r));
    }
  }
  for (int redirects = 0;; ++redirects) {
    auto parts = parse_url(hop.url);
    if (!parts) {
      return std::unexpected(fail(ErrorKind::bad_request, "not an http or https address", r));
    }
    // scrub() serves as the test for the body: if it would change the text, the text holds a
    // secret.
    const bool secret_sent =
        std::any_of(hop.headers.begin(), hop.headers.end(),
                    [&](const Header& h) { return carries_secret(h, r.secrets); }) ||
        (!r.secrets.empty() && hop.send_body && scrub(r.body, r.secrets) != r.body);
    // Tested on each hop, so a redirect from https down to http is caught as well. Plain http to
    // this computer stays allowed.
    if (parts->scheme == "http" && secret_sent && !loopback_host(parts->host)) {
      return std::unexpected(
          fail(ErrorKind::insecure,
               "refusing to send a key over plain http to " + parts->host + "; use https", r));
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return std::unexpected(fail(ErrorKind::timeout, "time limit reached", r));
    }
    std::string next;
    auto reply = perform(r, hop, loopback_host(parts->host), left, next, session);
    if (!reply) return reply;
    // With max_redirects at 2, up to three requests go out and a third redirect reply is returned
    // as it is. At 0, the first reply is returned whatever its status.
    if (redirects >= r.max_redirects || !is_redirect(reply->status) || next.empty()) return reply;

    auto to = parse_url(next);
    if (!to) return reply;  // a redirect to something else is answered as it is
    const bool same_origin =
        to->scheme == parts->scheme && same_ascii(to->host, parts->host) && to->port == parts->port;
    if (!same_origin) {
      // The headers are gone for the remaining hops too, even if a later redirect leads back to
      // the first origin.
      std::erase_if(hop.headers, [&](const Header& h) { return carries_secret(h, r.secrets); });
    }
    // 303 always, and 301/302 after a POST, continue as GET without the body.
    if (reply->status == 303 ||
        ((reply->status == 301 || reply->status == 302) && hop.method == Method::post)) {
      // A HEAD stays a HEAD, since a GET would bring a body that was not asked for. A PUT, PATCH
      // or DELETE answered with 301 or 302 keeps its method and body.
      if (hop.method != Method::head) hop.method = Method::get;
      hop.send_body = false;
    }
    // Headers can be left out, but a body cannot be sent in part, so the request ends here, even
    // when the new address uses https. The test follows the switch to GET, which may already have
    // dropped the body.
    if (!same_origin && hop.send_body && !r.secrets.empty() && scrub(r.body, r.secrets) != r.body) {
      return std::unexpected(fail(ErrorKind::insecure,
                                  "refusing to resend a body that holds a key to " + to->host, r));
    }
    hop.url = std::move(next);
  }
}

}  // namespace

std::expected<Reply, Error> exchange(const Request& r) {
  global_init();
  return exchange_on(r, nullptr);
}

Session::Session(std::function<bool()> on_connect) : impl_(std::make_unique<Impl>()) {
  // May be empty; before_sending() then accepts each connection.
  impl_->on_connect = std::move(on_connect);
}

// Defined here, where Impl is complete, as destroying the pointer to it requires.
Session::~Session() = default;

std::expected<Reply, Error> Session::exchange(const Request& r) {
  global_init();
  // The handle in impl_ outlives the call, so a later request to the same server can use the open
  // connection.
  return exchange_on(r, impl_.get());
}

}  // namespace zelto_platform::http
