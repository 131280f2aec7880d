#include "work_pool.hpp"

#include "zelto_platform/ioprio.hpp"

#include <algorithm>

namespace zelto_scan::detail {

WorkPool::WorkPool(ReadContext& ctx, unsigned workers, int io_priority, std::size_t min_budget)
    : ctx_(ctx), io_priority_(io_priority), min_budget_(min_budget) {
  for (unsigned i = 0; i <= workers; ++i) lanes_.push_back(std::make_unique<Lane>());
  own_.arena = &lanes_[0]->arena;
  own_.lane = 0;
  ctx_.stop = &stopping_;
  if (workers > 0) {
    board_.wake = [this] {
      if (sleepers_.load() > 0) wake_one();
    };
    ctx_.board = &board_;
  }
  for (std::uint32_t lane = 1; lane <= workers; ++lane) {
    threads_.emplace_back([this, lane] { work(lane); });
  }
}

WorkPool::~WorkPool() {
  stopping_.store(true);
  wake_all();
  for (auto& t : threads_) t.join();
  ctx_.stop = nullptr;
  ctx_.board = nullptr;
}

FolderTask& WorkPool::seed(std::string path, std::uint16_t depth, bool noded, bool root) {
  FolderTask& t = lanes_[0]->arena.emplace_back();
  t.name = std::move(path);
  t.depth = depth;
  t.noded = noded;
  t.root = root;
  return t;
}

void WorkPool::offer(std::span<FolderTask* const> tasks) {
  push(0, tasks);
}

void WorkPool::complete(FolderTask& task) {
  if (head_lane_.exchange(task.lane) != task.lane && pressure() != Pressure::none &&
      sleepers_.load() > 0) {
    wake_all();  // workers held back by the budget may now take from the new lane
  }
  if (claim(task)) {
    // Usually the newest of its lane: take it out, so that it does not look like work waiting.
    if (!threads_.empty()) {
      Lane& l = *lanes_[task.lane];
      std::lock_guard lock(l.mu);
      if (l.items.size() > l.head && l.items.back() == &task) {
        l.items.pop_back();
        l.size.store(l.items.size() - l.head);
      }
    }
    run(own_, task);
    return;
  }
  for (;;) {
    std::uint32_t s = task.state.load();
    if (s == FolderTask::done) return;
    if (s == FolderTask::running) {
      if (!task.state.compare_exchange_weak(s, FolderTask::awaited)) continue;
      s = FolderTask::awaited;
    }
    task.state.wait(s);
  }
}

void WorkPool::consumed(FolderTask& task) {
  release(task);
  task.summary.reset();
}

void WorkPool::drop(FolderTask& task) {
  std::vector<FolderTask*> todo{&task};
  while (!todo.empty()) {
    FolderTask* t = todo.back();
    todo.pop_back();
    t->dropped.store(true);
    // Until it is done, its reader sees the mark when it finishes and comes back here.
    if (t->state.load() != FolderTask::done || t->released.load()) continue;
    release(*t);
    if (t->summary) {
      for (const auto& sub : t->summary->subs) {
        if (sub.task) todo.push_back(sub.task);
      }
    }
  }
}

void WorkPool::release(FolderTask& t) {
  if (t.released.exchange(true)) return;
  const std::size_t before = buffered_.fetch_sub(t.held);
  const bool eased = pressure_at(before) != pressure_at(before - t.held);
  if (eased && sleepers_.load() > 0) wake_all();
}

WorkPool::Pressure WorkPool::pressure_at(std::size_t buffered) const {
  const std::size_t budget = std::max<std::size_t>(
      min_budget_, kBudgetPerEntry * entries_read_.load(std::memory_order_relaxed));
  if (buffered >= 2 * budget) return Pressure::hard;
  if (buffered >= budget) return Pressure::soft;
  return Pressure::none;
}

bool WorkPool::claim(FolderTask& t) {
  std::uint32_t expected = FolderTask::pending;
  return t.state.compare_exchange_strong(expected, FolderTask::running);
}

FolderTask* WorkPool::pop_newest(Lane& l, bool leave_newest) {
  const std::size_t keep = leave_newest ? 1 : 0;
  if (l.size.load(std::memory_order_relaxed) <= keep) return nullptr;
  std::lock_guard lock(l.mu);
  // Read again under the lock: another worker may have emptied the lane meanwhile, and an
  // index below the head (or past the start) would read outside the list.
  if (l.items.size() - l.head <= keep) return nullptr;
  FolderTask* got = nullptr;
  for (std::size_t i = l.items.size() - keep; !got && i-- > l.head;) {
    FolderTask* t = l.items[i];
    // Taken or not, it leaves the lane; only `keep` entries follow it.
    l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(i));
    if (claim(*t)) got = t;
  }
  if (l.items.size() == l.head) {
    l.items.clear();
    l.head = 0;
  }
  l.size.store(l.items.size() - l.head);
  return got;
}

FolderTask* WorkPool::pop_oldest(Lane& l, bool leave_newest) {
  const std::size_t keep = leave_newest ? 1 : 0;
  if (l.size.load(std::memory_order_relaxed) <= keep) return nullptr;
  std::lock_guard lock(l.mu);
  FolderTask* got = nullptr;
  while (!got && l.head + keep < l.items.size()) {
    FolderTask* t = l.items[l.head++];
    if (claim(*t)) got = t;
  }
  if (l.head == l.items.size()) {
    l.items.clear();
    l.head = 0;
  } else if (l.head > 4096 && l.head * 2 > l.items.size()) {
    l.items.erase(l.items.begin(), l.items.begin() + static_cast<std::ptrdiff_t>(l.head));
    l.head = 0;
  }
  l.size.store(l.items.size() - l.head);
  return got;
}

FolderTask* WorkPool::take_own(std::uint32_t lane, bool leave_newest) {
  const Pressure p = pressure();
  if (p == Pressure::hard) return nullptr;
  if (p == Pressure::soft && head_lane_.load() != lane) return nullptr;
  return pop_newest(*lanes_[lane], leave_newest);
}

FolderTask* WorkPool::steal(std::uint32_t lane) {
  const Pressure p = pressure();
  if (p == Pressure::hard) return nullptr;
  // First the folders next on the walk's stack: the newest of the lane it reads from, but the
  // very newest of lane 0, which the walk reads itself.
  const std::uint32_t head = head_lane_.load();
  if (head != lane) {
    if (FolderTask* t = pop_newest(*lanes_[head], head == 0)) return woke_more(t);
  }
  if (p == Pressure::soft) return nullptr;
  // Then the largest pieces of work elsewhere: the oldest folder of another lane.
  const auto n = static_cast<std::uint32_t>(lanes_.size());
  for (std::uint32_t i = 1; i < n; ++i) {
    const std::uint32_t victim = (lane + i) % n;
    if (FolderTask* t = pop_oldest(*lanes_[victim], victim == 0)) return woke_more(t);
  }
  return nullptr;
}

FolderTask* WorkPool::woke_more(FolderTask* t) {
  // More may be waiting: let another sleeper look.
  if (sleepers_.load() > 0 && work_waits()) wake_one();
  return t;
}

bool WorkPool::work_waits() const {
  if (board_.waiting()) return true;
  auto stealable = [&](std::uint32_t lane) {
    return lanes_[lane]->size.load() > (lane == 0 ? 1u : 0u);
  };
  switch (pressure()) {
    case Pressure::none:
      for (std::uint32_t lane = 0; lane < lanes_.size(); ++lane) {
        if (stealable(lane)) return true;
      }
      return false;
    case Pressure::soft:
      return stealable(head_lane_.load());
    case Pressure::hard:
      break;
  }
  return false;
}

bool WorkPool::run(Reader& reader, FolderTask& t) {
  if (!t.dropped.load()) {
    read_folder(ctx_, reader, t);
    t.held = t.summary->bytes_held();
    entries_read_.fetch_add(t.summary->dirs + t.summary->files);
    buffered_.fetch_add(t.held);
    // Under pressure what a folder holds goes back to the lane it came from, where all hands
    // are; otherwise the reader keeps it and walks on depth first.
    push(pressure() == Pressure::none ? reader.lane : t.lane, reader.found);
  } else {
    t.parent.reset();
  }
  const bool awaited = t.state.exchange(FolderTask::done) == FolderTask::awaited;
  if (awaited) t.state.notify_all();
  if (t.dropped.load()) drop(t);
  return awaited;
}

void WorkPool::push(std::uint32_t lane, std::span<FolderTask* const> tasks) {
  if (threads_.empty() || tasks.empty()) return;
  Lane& l = *lanes_[lane];
  std::size_t waiting = 0;
  {
    std::lock_guard lock(l.mu);
    for (FolderTask* t : tasks) {
      t->lane = lane;
      l.items.push_back(t);
    }
    waiting = l.items.size() - l.head;
    l.size.store(waiting);
  }
  // The lane's owner takes the newest itself (the walk takes the folder it needs), so a sleeper
  // is only worth waking when there is more; a chain of single folders wakes nobody.
  if (waiting > 1 && sleepers_.load() > 0) wake_one();
}

void WorkPool::wake_one() {
  wake_seq_.fetch_add(1);
  wake_seq_.notify_one();
}

void WorkPool::wake_all() {
  wake_seq_.fetch_add(1);
  wake_seq_.notify_all();
}

void WorkPool::sleep() {
  sleepers_.fetch_add(1);
  const std::uint32_t seq = wake_seq_.load();
  if (!stopping_.load() && !work_waits()) wake_seq_.wait(seq);
  sleepers_.fetch_sub(1);
}

void WorkPool::work(std::uint32_t lane) {
  zelto_platform::set_io_priority_of_this_thread(io_priority_);
  Reader reader;
  reader.arena = &lanes_[lane]->arena;
  reader.lane = lane;
  // When the walk was waiting for the folder just read, it has caught up: the newest folder of
  // this lane is the one it needs next, and it reads that itself rather than wait again. So a
  // long chain of folders costs no hand-over per folder.
  bool caught_up = false;
  while (!stopping_.load()) {
    FolderTask* t = take_own(lane, caught_up);
    if (!t && board_.help(reader)) continue;
    if (!t) t = steal(lane);
    if (!t) {
      sleep();
      caught_up = false;
      continue;
    }
    caught_up = run(reader, *t);
  }
}

}  // namespace zelto_scan::detail
