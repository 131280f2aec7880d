/*
 * Starts the Python server as a child process with pipes on its stdin and stdout, then talks to it
 * one JSON line at a time. The constructor waits for a "PORT n" line, which makes the object
 * usable; after that each command writes a line and reads one line back. Closing the child's stdin
 * is what ends it, and the destructor waits for that.
 */
#include "zelto_testsupport/fake_http.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

extern char** environ;

namespace zelto_testsupport {

namespace {

// Generous: a loaded machine may take a while to start Python.
constexpr int kLineTimeoutMs = 60000;

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter because tolower is undefined for negative char values.
bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

FakeHttp::FakeHttp(std::vector<std::string> args) {
  ::signal(SIGPIPE, SIG_IGN);  // a server that died must fail a test, not end it
  int in[2];
  int out[2];
  // Close-on-exec keeps the child from inheriting the parent's ends. If it held a copy of in[1],
  // it would not see end of input when the destructor closes to_child_.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    error_ = "pipe failed";
    return;
  }
  std::vector<std::string> argv_text{"python3", ZELTO_FAKE_HTTP, "--stdin"};
  for (auto& a : args) {
    if (a == "--tls") tls_ = true;
    argv_text.push_back(std::move(a));
  }
  std::vector<char*> argv;
  // These pointers lead into argv_text, so they are taken only once it has stopped growing.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  to_child_ = in[1];
  from_child_ = out[0];
  if (rc != 0) {
    // The pid is not defined after a failed spawn; -1 keeps the destructor from waiting for it.
    pid_ = -1;
    error_ = "cannot start python3";
    return;
  }
  const std::string first = read_line();
  if (first.rfind("PORT ", 0) != 0) {
    error_ = "fake server did not start: " + first;
    return;
  }
  // "PORT 8080" gives 8080. The earlier returns leave port_ at 0, which is how ok() reports
  // failure.
  port_ = static_cast<std::uint16_t>(std::stoi(first.substr(5)));
}

FakeHttp::~FakeHttp() {
  if (to_child_ >= 0) ::close(to_child_);  // end of stdin stops the server
  if (pid_ > 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    // Polls every 10 ms for up to 10 seconds, then kills the child, so a stuck server cannot hang
    // the test run.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (from_child_ >= 0) ::close(from_child_);
}

std::string FakeHttp::base() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string FakeHttp::read_line() {
  // One deadline for the whole line, so a server that trickles bytes cannot extend it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLineTimeoutMs);
  for (;;) {
    if (auto at = pending_.find('\n'); at != std::string::npos) {
      std::string line = pending_.substr(0, at);
      // Anything after the newline stays in pending_ for the next call.
      pending_.erase(0, at + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd p{from_child_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check above.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[65536];
    const ssize_t n = ::read(from_child_, buf, sizeof buf);
    if (n <= 0) return {};
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

nlohmann::json FakeHttp::command(const nlohmann::json& cmd) {
  const std::string line = cmd.dump() + "\n";
  std::size_t at = 0;
  // A pipe may take only part of a long script, so the rest is sent in further writes.
  while (at < line.size()) {
    const ssize_t n = ::write(to_child_, line.data() + at, line.size() - at);
    if (n <= 0) return nullptr;
    at += static_cast<std::size_t>(n);
  }
  // The answer is read even for callers that ignore it; left in the pipe, it would be taken for
  // the answer to the next command. An empty line, as after a timeout, parses to a discarded value
  // without throwing.
  return nlohmann::json::parse(read_line(), nullptr, false);
}

void FakeHttp::script(const nlohmann::json& replies) {
  command({{"cmd", "script"}, {"replies", replies}});
}

void FakeHttp::add(const nlohmann::json& reply) {
  command({{"cmd", "add"}, {"reply", reply}});
}

nlohmann::json FakeHttp::log() {
  auto j = command({{"cmd", "log"}});
  return j.is_object() && j.contains("log") ? j["log"] : nlohmann::json::array();
}

void FakeHttp::reset() {
  command({{"cmd", "reset"}});
}

std::string header_of(const nlohmann::json& entry, const std::string& name) {
  for (const auto& h : entry.value("headers", nlohmann::json::array())) {
    if (same_name(h[0].get<std::string>(), name)) return h[1].get<std::string>();
  }
  // A header with an empty value gives the same result; has_header tells the two apart.
  return {};
}

bool has_header(const nlohmann::json& entry, const std::string& name) {
  for (const auto& h : entry.value("headers", nlohmann::json::array())) {
    if (same_name(h[0].get<std::string>(), name)) return true;
  }
  return false;
}

}  // namespace zelto_testsupport
