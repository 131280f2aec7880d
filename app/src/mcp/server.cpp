#include "zelto_desktop_lib/mcp/server.hpp"

#include "zelto_desktop_lib/browse/asset_grants.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/mcp/context.hpp"
#include "zelto_desktop_lib/mcp/idle_mark.hpp"
#include "zelto_desktop_lib/mcp/response.hpp"
#include "zelto_desktop_lib/mcp/token.hpp"
#include "zelto_desktop_lib/mcp/transport.hpp"

#include <zelto_base/unique_fd.hpp>
#include <zelto_platform/keychain.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

namespace zelto_desktop_lib::mcp {

using zelto_base::UniqueFd;

namespace {

constexpr int kBindAttempts = 10;
constexpr auto kPollEvery = std::chrono::milliseconds(100);
// While every slot is taken, how often the accept thread looks again for one to free up.
constexpr auto kRecheckEvery = std::chrono::milliseconds(20);
// A kept-alive connection idle this long may be closed to serve a newcomer. Clients that
// pool connections drop idle ones themselves after a few seconds (Node's fetch after 4 s)
// and never send on them again; closing one sooner could meet a request already on its
// way, which the client would see as a broken connection.
constexpr auto kClaimAfter = std::chrono::seconds(5);
// How long newcomers wait for a slot before they are answered 503: longer than a pooling
// client keeps an idle connection while one sits idle (a slot is coming), a second while
// every connection is in use (none is).
constexpr auto kQueueWait = std::chrono::seconds(10);
constexpr auto kBusyWait = std::chrono::seconds(1);
// Idle at least this long, a connection is kept alive rather than between two requests.
constexpr auto kKeptIdle = std::chrono::milliseconds(500);
constexpr std::string_view kRetryAfter = "1";
// A refused connection is given this long to take its answer before it is closed.
constexpr auto kBusyLinger = std::chrono::seconds(2);
constexpr std::size_t kMaxLingering = 256;

using Clock = std::chrono::steady_clock;

struct Served {
  UniqueFd fd;  // a second handle of the connection's socket
  std::shared_ptr<IdleMark> mark;
};

// The connections one accept thread serves, by connection number.
struct Registry {
  std::mutex mu;
  std::map<std::uint64_t, Served> served;
};

std::string errno_text(int e) {
  return std::strerror(e);
}

std::expected<UniqueFd, std::string> bind_loopback(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::unexpected(errno_text(errno));
  const int on = 1;
  (void)::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd.get(), 128) != 0) {
    return std::unexpected(errno_text(errno));
  }
  // The accept thread polls, so that it sees the stop flag at least every 100 ms.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return std::unexpected(errno_text(errno));
  }
  return fd;
}

bool loopback_peer(const sockaddr_storage& peer) {
  if (peer.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(peer);
    return (ntohl(a.sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(peer);
    return IN6_IS_ADDR_LOOPBACK(&a.sin6_addr);
  }
  return false;
}

// A refused connection: its answer written, waiting for the client to close.
struct Lingering {
  UniqueFd fd;
  Clock::time_point until;
};

void refuse_busy(UniqueFd fd, std::vector<Lingering>& lingering) {
  Response busy = text_response(503, kBusyText);
  busy.headers.emplace_back("Retry-After", std::string(kRetryAfter));
  const std::string bytes = wire(busy, false);
  (void)::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)::shutdown(fd.get(), SHUT_WR);
  if (lingering.size() >= kMaxLingering) lingering.erase(lingering.begin());
  lingering.push_back(Lingering{std::move(fd), Clock::now() + kBusyLinger});
}

// Reads and drops what refused clients still send; closes each at its end or deadline.
// `polled` holds their poll results from `first` on.
void drain_lingering(std::vector<Lingering>& lingering, const std::vector<pollfd>& polled,
                     std::size_t first) {
  const auto now = Clock::now();
  std::vector<Lingering> kept;
  for (std::size_t i = 0; i < lingering.size(); ++i) {
    bool done = now >= lingering[i].until;
    const short ev = i + first < polled.size() ? polled[i + first].revents : 0;
    if (!done && (ev & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char sink[4096];
      const ssize_t n = ::recv(lingering[i].fd.get(), sink, sizeof sink, MSG_DONTWAIT);
      done = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
    }
    if (!done) kept.push_back(std::move(lingering[i]));
  }
  lingering = std::move(kept);
}

enum class Room : unsigned char {
  now,       // a newcomer can be served
  soon,      // a connection sits idle: its client closes it, or it can be taken, before long
  not_soon,  // every connection is in use
};

bool has_input(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

// Under the registry lock: whether a newcomer can be served now. At the cap, the
// connection idle the longest (and at least kClaimAfter) is shut down and leaves the
// registry; its thread then ends without answering anything.
Room make_room(Registry& registry) {
  if (registry.served.size() < kMaxConnections) return Room::now;
  const auto now = Clock::now();
  auto oldest = registry.served.end();
  Clock::time_point oldest_since{};
  for (auto it = registry.served.begin(); it != registry.served.end(); ++it) {
    const auto since = it->second.mark->idle_since();
    // Bytes its thread has not read yet are a request on its way: that one is not idle.
    if (since && has_input(it->second.fd.get())) continue;
    if (since && (oldest == registry.served.end() || *since < oldest_since)) {
      oldest = it;
      oldest_since = *since;
    }
  }
  if (oldest == registry.served.end() || now - oldest_since < kKeptIdle) return Room::not_soon;
  if (now - oldest_since < kClaimAfter || !oldest->second.mark->claim(oldest_since)) {
    return Room::soon;
  }
  (void)::shutdown(oldest->second.fd.get(), SHUT_RDWR);
  registry.served.erase(oldest);
  return Room::now;
}

bool someone_waits(int listener) {
  pollfd p{listener, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

// Starts the connection's thread, which then owns `fd`; false when no thread can be made.
bool start_connection(const Context& ctx, const std::shared_ptr<Registry>& registry,
                      const StopFlag& stop, std::uint64_t number, int fd,
                      std::shared_ptr<IdleMark> mark) {
  try {
    std::thread([ctx, registry, stop, number, fd, mark]() {
      serve_connection(ctx, fd, stop, mark.get());
      std::lock_guard lock(registry->mu);
      // A connection claimed for a newcomer has left the registry already.
      const auto it = registry->served.find(number);
      if (it != registry->served.end() && it->second.mark == mark) registry->served.erase(it);
    }).detach();
    return true;
  } catch (const std::system_error&) {
    std::lock_guard lock(registry->mu);
    registry->served.erase(number);
    return false;
  }
}

void accept_loop(const Context& ctx, UniqueFd listener, const StopFlag& stop) {
  auto registry = std::make_shared<Registry>();
  std::vector<Lingering> lingering;
  std::uint64_t next_number = 1;
  // Set while newcomers wait in the listen queue for a slot; they are left there, not
  // taken in, so that no more than kMaxConnections sockets are ever being served.
  bool full = false;
  Clock::time_point full_since{};
  while (!stop->load()) {
    std::vector<pollfd> polled{{listener.get(), static_cast<short>(full ? 0 : POLLIN), 0}};
    for (const auto& l : lingering) polled.push_back({l.fd.get(), POLLIN, 0});
    const auto wait = full ? kRecheckEvery : kPollEvery;
    (void)::poll(polled.data(), polled.size(), static_cast<int>(wait.count()));
    if (!lingering.empty()) drain_lingering(lingering, polled, 1);
    const bool waiting = full ? someone_waits(listener.get()) : (polled[0].revents & POLLIN) != 0;
    if (!waiting) {
      full = false;
      continue;
    }
    Room room = Room::now;
    {
      std::lock_guard lock(registry->mu);
      room = make_room(*registry);
    }
    const auto now = Clock::now();
    if (room != Room::now) {
      if (!full) full_since = now;
      full = true;
      if (now - full_since < (room == Room::soon ? kQueueWait : kBusyWait)) continue;
      // Everyone waiting now is answered at once; later ones wait their own while.
      for (;;) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        UniqueFd conn(
            ::accept4(listener.get(), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC));
        if (!conn) break;
        if (loopback_peer(peer)) refuse_busy(std::move(conn), lingering);
      }
      full_since = Clock::now();
      continue;
    }
    full = false;
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    UniqueFd conn(
        ::accept4(listener.get(), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC));
    if (!conn) continue;
    if (!loopback_peer(peer)) continue;  // closed without a word
    UniqueFd second(::fcntl(conn.get(), F_DUPFD_CLOEXEC, 0));
    if (!second) continue;
    auto mark = std::make_shared<IdleMark>();
    const std::uint64_t number = next_number++;
    {
      std::lock_guard lock(registry->mu);
      registry->served.emplace(number, Served{std::move(second), mark});
    }
    // Without a thread for it, it is refused like a connection beyond the limit.
    if (start_connection(ctx, registry, stop, number, conn.get(), mark)) {
      (void)conn.release();
    } else {
      refuse_busy(std::move(conn), lingering);
    }
  }
  std::lock_guard lock(registry->mu);
  for (auto& [number, s] : registry->served) (void)::shutdown(s.fd.get(), SHUT_RDWR);
  registry->served.clear();
}

}  // namespace

bool Server::record(const Activity& entry) {
  auto held = log.lock();
  if (held.broken()) return false;
  held->push_back(entry);
  while (held->size() > kLogEntries) held->pop_front();
  return true;
}

std::vector<Activity> Server::newest_first() {
  auto held = log.lock();
  if (held.broken()) return {};
  return std::vector<Activity>(held->rbegin(), held->rend());
}

std::optional<std::string> Server::current_token() {
  return *token.lock();
}

std::expected<std::string, std::string> stored_or_new_token(
    Server& server, zelto_platform::keychain::Keychain& keychain) {
  std::lock_guard lock(server.keychain_lock);
  if (auto token = load_token(keychain)) return *token;
  return new_token(keychain);
}

void Context::emit(std::string_view event, const nlohmann::ordered_json& payload) const {
  if (!events) return;
  try {
    events->emit(event, payload);
  } catch (const std::exception&) {
    // Nobody to tell: the call's answer still goes out.
  }
}

std::optional<Context> context_of(const AppHandle& app) {
  Context ctx;
  ctx.state = app.registry.get<AppState>();
  ctx.server = app.registry.get<Server>();
  ctx.grants = app.registry.get<browse::AssetGrants>();
  ctx.events = app.events;
  if (!ctx.state || !ctx.server) return std::nullopt;
  return ctx;
}

void apply(const AppHandle& app) {
  auto ctx = context_of(app);
  if (!ctx) return;
  Server& server = *ctx->server;
  const settings::Settings s = settings::load(ctx->state->data_dir());
  std::lock_guard slot_lock(server.slot_lock);
  if (server.slot && (!s.mcp_enabled || server.slot->port != s.mcp_port)) {
    server.slot->stop->exchange(true);
    server.slot.reset();
  }
  auto set_error = [&](std::optional<std::string> text) {
    *server.last_error.lock() = std::move(text);
  };
  set_error(std::nullopt);
  if (!s.mcp_enabled || server.slot) return;

  auto keychain = app.registry.get<zelto_platform::keychain::Keychain>();
  if (!keychain) {
    set_error("token: no keychain");
    return;
  }
  auto token = stored_or_new_token(server, *keychain);
  if (!token) {
    set_error("token: " + token.error());
    return;
  }
  *server.token.lock() = std::move(*token);

  std::expected<UniqueFd, std::string> listener = std::unexpected(std::string());
  for (int attempt = 0; attempt < kBindAttempts; ++attempt) {
    listener = bind_loopback(s.mcp_port);
    if (listener) break;
    set_error(listener.error());
    // The previous server's listener may not be released yet.
    std::this_thread::sleep_for(kPollEvery);
  }
  if (!listener) return;
  set_error(std::nullopt);
  auto stop = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread([ctx = *ctx, fd = std::make_shared<UniqueFd>(std::move(*listener)), stop]() {
      accept_loop(ctx, std::move(*fd), stop);
    }).detach();
  } catch (const std::system_error& e) {
    // No thread, no server: the reason is shown and the program goes on.
    set_error(e.what());
    return;
  }
  server.slot = Server::Running{stop, s.mcp_port};
}

Status status(const AppHandle& app) {
  Status st;
  auto state = app.registry.get<AppState>();
  auto server = app.registry.get<Server>();
  const settings::Settings s = state ? settings::load(state->data_dir()) : settings::Settings{};
  st.enabled = s.mcp_enabled;
  st.port = s.mcp_port;
  if (server) {
    std::lock_guard lock(server->slot_lock);
    if (server->slot) {
      st.running = true;
      st.port = server->slot->port;
    }
  }
  if (server) st.error = *server->last_error.lock();
  st.url = "http://127.0.0.1:" + std::to_string(st.port) + "/mcp";
  if (auto keychain = app.registry.get<zelto_platform::keychain::Keychain>()) {
    if (auto token = load_token(*keychain)) {
      st.token_tail = token->size() <= 4 ? *token : token->substr(token->size() - 4);
    }
  }
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  st.exe = ec ? std::string() : exe.string();
  if (server) st.log = server->newest_first();
  return st;
}

}  // namespace zelto_desktop_lib::mcp
