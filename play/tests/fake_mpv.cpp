// A scripted stand-in for libmpv's client API. It plays nothing; it appends what it is
// asked to the file FAKE_MPV_LOG, one line per call, and answers as scripted:
//   FAKE_MPV_VERSION  client API version (default 0x20000)
//   FAKE_MPV_FAIL     comma-separated failures: create, initialize, observe,
//                     option:NAME, command:WORD
//   FAKE_MPV_EVENTS   comma-separated events, then shutdown: loaded, fullscreen, windowed,
//                     eof, eof-error:CODE, other, block (waits until killed),
//                     wait:FILE (waits until FILE exists)
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Laid out like libmpv's mpv_event. The caller reads it through a bare pointer, so field order and
// widths must stay as they are.
struct Event {
  std::int32_t event_id;
  std::int32_t error;
  std::uint64_t reply_userdata;
  void* data;
};

// Matches the leading fields of libmpv's mpv_event_end_file and is reached through Event::data.
struct EndFile {
  std::int32_t reason;
  std::int32_t error;
  std::int64_t playlist_entry_id;
};

// The event and its end data live here because mpv_wait_event returns pointers to them; they hold
// until the next wait overwrites them or the handle is destroyed.
struct Handle {
  std::vector<std::string> events;
  std::size_t next = 0;
  std::string fullscreen = "no";
  Event event{};
  EndFile end{};
};

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

// Empty items are dropped, so an unset or empty variable gives an empty list and "a,,b" gives two
// items.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

bool scripted_failure(const std::string& what) {
  for (const auto& f : split(env("FAKE_MPV_FAIL"))) {
    if (f == what) return true;
  }
  return false;
}

void log(const std::string& line) {
  const std::string path = env("FAKE_MPV_LOG");
  if (path.empty()) return;
  // The file is opened afresh for each line, so a test may delete the log between runs; O_APPEND
  // keeps the lines in call order.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

std::string process_argv() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string out;
  std::size_t start = 0;
  // The program path is left out: it differs between runs.
  bool program = true;
  // Each argument in cmdline ends with a NUL: "prog\0--play\0/v\0" becomes "--play /v".
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] != '\0') continue;
    if (!program) out += (out.empty() ? "" : " ") + all.substr(start, i - start);
    program = false;
    start = i + 1;
  }
  return out;
}

std::string open_fds() {
  std::string out;
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) return "?";
  std::vector<int> fds;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const int fd = std::atoi(e->d_name);
    // The descriptor opendir made for this listing is left out, so the result shows what was open
    // before the call.
    if (fd != ::dirfd(d)) fds.push_back(fd);
  }
  ::closedir(d);
  std::sort(fds.begin(), fds.end());
  for (int fd : fds) out += (out.empty() ? "" : " ") + std::to_string(fd);
  return out;
}

}  // namespace

extern "C" {

unsigned long mpv_client_api_version() {
  const std::string v = env("FAKE_MPV_VERSION");
  // Base 0 accepts both hexadecimal such as 0x30000 and decimal.
  return v.empty() ? 0x20000UL : std::strtoul(v.c_str(), nullptr, 0);
}

// The process facts are logged before the scripted failure is tested, so a failed create still
// leaves them in the log.
Handle* mpv_create() {
  log("pid " + std::to_string(::getpid()));
  log("argv " + process_argv());
  log("fds " + open_fds());
  if (scripted_failure("create")) return nullptr;
  auto* h = new Handle;
  h->events = split(env("FAKE_MPV_EVENTS"));
  return h;
}

int mpv_set_option_string(Handle*, const char* name, const char* value) {
  log(std::string("option ") + name + "=" + value);
  // The failure is matched on the name alone: "option:idle" fails whatever the value is.
  return scripted_failure(std::string("option:") + name) ? -5 : 0;
}

int mpv_initialize(Handle*) {
  log("initialize");
  return scripted_failure("initialize") ? -1 : 0;
}

int mpv_command(Handle*, const char** args) {
  std::string line = "command";
  // The argument list ends with a null pointer; its first word is the one that "command:WORD"
  // matches.
  for (const char** a = args; *a != nullptr; ++a) line += std::string(" ") + *a;
  log(line);
  return scripted_failure(std::string("command:") + args[0]) ? -12 : 0;
}

Event* mpv_wait_event(Handle* h, double timeout) {
  log("wait " + std::to_string(static_cast<int>(timeout)));
  // Shutdown is the default answer: it comes once the script has run out, and also for a word that
  // no branch below knows.
  h->event = Event{1, 0, 0, nullptr};
  if (h->next >= h->events.size()) return &h->event;
  const std::string e = h->events[h->next++];
  if (e == "loaded") h->event = Event{8, 0, 0, nullptr};
  if (e == "other") h->event = Event{3, 0, 0, nullptr};
  if (e == "fullscreen" || e == "windowed") {
    // The new state is kept in the handle because the event carries no value; the caller has to
    // ask mpv_get_property_string for it.
    h->fullscreen = e == "fullscreen" ? "yes" : "no";
    h->event = Event{22, 0, 1, nullptr};
  }
  if (e == "eof" || e.rfind("eof-error:", 0) == 0) {
    // "eof-error:" is 10 characters long, so "eof-error:-13" parses to error -13 with reason 4,
    // while plain "eof" gives 0 for both.
    h->end = EndFile{e == "eof" ? 0 : 4, e == "eof" ? 0 : std::atoi(e.c_str() + 10), 1};
    h->event = Event{7, 0, 0, &h->end};
  }
  if (e == "block") {
    log("blocking");
    // pause() returns after a handled signal, hence the loop.
    for (;;) ::pause();
  }
  if (e.rfind("wait:", 0) == 0) {
    while (::access(e.c_str() + 5, F_OK) != 0) ::usleep(20000);
    h->event = Event{3, 0, 0, nullptr};
  }
  return &h->event;
}

void mpv_terminate_destroy(Handle* h) {
  log("destroy");
  delete h;
}

const char* mpv_error_string(int code) {
  // The text outlives the call, as the caller gets a bare pointer, but the next call on the same
  // thread replaces it.
  static thread_local std::string text;
  // One code has no text, which lets a test reach the caller's own wording for a null answer.
  if (code == -42) return nullptr;
  text = "fake error " + std::to_string(code);
  return text.c_str();
}

char* mpv_get_property_string(Handle* h, const char* name) {
  log(std::string("get ") + name);
  // Whatever name is asked, the answer is the fullscreen state. It is a malloc'd copy because
  // mpv_free releases it with free().
  return ::strdup(h->fullscreen.c_str());
}

void mpv_free(void* p) {
  log("free");
  std::free(p);
}

#ifndef FAKE_MPV_WITHOUT_OBSERVE
// Building with FAKE_MPV_WITHOUT_OBSERVE leaves this symbol out, which gives a library that loads
// but is incomplete.
int mpv_observe_property(Handle*, std::uint64_t userdata, const char* name, int format) {
  log("observe " + std::string(name) + " " + std::to_string(userdata) + " " +
      std::to_string(format));
  return scripted_failure("observe") ? -1 : 0;
}
#endif

}  // extern "C"
