// The channel to the disk-watch thread: many senders, one receiver, unbounded, and the
// messages the rest of the program sends on it. The watch thread itself lives elsewhere.
#pragma once

#include <zelto_platform/fsevents.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace zelto_desktop_lib::watch {

namespace detail {

template <class T>
struct ChannelCore {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<T> queue;
  int senders = 0;
  bool receiver_alive = true;
};

}  // namespace detail

// A sending end. Copies are further senders; sending fails once the receiver is gone.
template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {
    attach();
  }
  Sender(const Sender& o) : core_(o.core_) { attach(); }
  Sender(Sender&& o) noexcept : core_(std::move(o.core_)) {}
  Sender& operator=(Sender o) {
    std::swap(core_, o.core_);
    return *this;
  }
  ~Sender() { detach(); }

  bool send(T value) const {
    if (!core_) return false;
    std::lock_guard lock(core_->mu);
    if (!core_->receiver_alive) return false;
    core_->queue.push_back(std::move(value));
    core_->cv.notify_one();
    return true;
  }

 private:
  void attach() {
    if (!core_) return;
    std::lock_guard lock(core_->mu);
    ++core_->senders;
  }
  void detach() {
    if (!core_) return;
    std::lock_guard lock(core_->mu);
    if (--core_->senders == 0) core_->cv.notify_all();
  }
  std::shared_ptr<detail::ChannelCore<T>> core_;
};

// The receiving end; dropping it makes every later send fail.
template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() {
    if (!core_) return;
    std::lock_guard lock(core_->mu);
    core_->receiver_alive = false;
    core_->queue.clear();
  }

  // The next message; none once every sender is gone and the queue is empty, or when
  // `timeout` passes first (on the monotonic clock).
  std::optional<T> recv_for(std::chrono::steady_clock::duration timeout) {
    std::unique_lock lock(core_->mu);
    const bool ready = core_->cv.wait_for(
        lock, timeout, [&] { return !core_->queue.empty() || core_->senders == 0; });
    if (!ready || core_->queue.empty()) return std::nullopt;
    T v = std::move(core_->queue.front());
    core_->queue.pop_front();
    return v;
  }
  std::optional<T> try_recv() { return recv_for(std::chrono::steady_clock::duration::zero()); }

 private:
  std::shared_ptr<detail::ChannelCore<T>> core_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto core = std::make_shared<detail::ChannelCore<T>>();
  return {Sender<T>(core), Receiver<T>(core)};
}

// A report of the file-system notification, passed on by its handler.
struct FsReport {
  zelto_platform::fsevents::Report report;
};

struct RootTime {
  std::string key;
  std::uint64_t scanned_at = 0;
  // The walk that just stored this root began then (nanoseconds since 1970, file-time
  // clock): what changed since, before its watches were placed, still counts.
  std::optional<std::int64_t> since;
};

// What arrives on the reply channel of a quiet; the watch may also just drop its end.
struct QuietReady {};

struct Roots {
  std::vector<RootTime> roots;
};
struct Touched {
  std::vector<std::filesystem::path> paths;
  std::chrono::seconds grace{5};
};
struct Quiet {
  std::vector<std::filesystem::path> paths;
  Sender<QuietReady> reply;
  std::uint64_t number = 0;
};
struct QuietEnd {
  std::uint64_t number = 0;
};
struct Enabled {
  bool on = true;
};
struct WindowHidden {
  bool hidden = false;
};
struct Stop {};

using Message =
    std::variant<FsReport, Roots, Touched, Quiet, QuietEnd, Enabled, WindowHidden, Stop>;

// The handle the application state keeps: the sending end and the next quiet number.
// Dropping it tells the watch thread to stop.
class DiskWatch {
 public:
  explicit DiskWatch(Sender<Message> tx, std::thread thread = {})
      : tx_(std::move(tx)), thread_(std::move(thread)) {}
  DiskWatch(const DiskWatch&) = delete;
  DiskWatch& operator=(const DiskWatch&) = delete;
  // The thread reads the application state: it is gone before the state is.
  ~DiskWatch() {
    tx_.send(Stop{});
    if (thread_.joinable()) thread_.join();
  }

  bool send(Message m) const { return tx_.send(std::move(m)); }
  const Sender<Message>& sender() const { return tx_; }
  // The number of the next quiet; the first one is 1.
  std::uint64_t next_quiet() { return quiet_.fetch_add(1); }

 private:
  Sender<Message> tx_;
  std::thread thread_;
  std::atomic<std::uint64_t> quiet_{1};
};

// Filled at most once, then read without locking.
class WatchSlot {
 public:
  WatchSlot() = default;
  WatchSlot(const WatchSlot&) = delete;
  WatchSlot& operator=(const WatchSlot&) = delete;

  // Takes the handle when the slot is empty; otherwise hands it back.
  std::unique_ptr<DiskWatch> fill(std::unique_ptr<DiskWatch> watch) {
    std::lock_guard lock(fill_mu_);
    if (ptr_.load() != nullptr) return watch;
    owned_ = std::move(watch);
    ptr_.store(owned_.get());
    return nullptr;
  }
  DiskWatch* get() const { return ptr_.load(); }

 private:
  std::mutex fill_mu_;
  std::unique_ptr<DiskWatch> owned_;
  std::atomic<DiskWatch*> ptr_{nullptr};
};

}  // namespace zelto_desktop_lib::watch
