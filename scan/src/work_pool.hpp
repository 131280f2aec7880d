// The threads that read folders for one walk. Each worker keeps its own queue of folders (a lane):
// it takes the newest from its own lane, so it walks its part of the tree depth first. An idle
// worker first helps with the batches of a folder too large for one thread, then takes the
// newest folders of the lane the walk is reading from, which are the next on its stack, and
// only when that lane is empty the oldest folder of another, the largest piece of work there.
// There is no shared queue; a worker sleeps only when no lane holds work and is woken only when
// some does.
//
// The calling thread assembles the tree in the walk's own order and owns lane 0: it asks for
// the folder it needs next, reads it itself when nobody has started it, and otherwise waits for
// that one folder. Finished summaries wait for it within a byte budget that grows with the
// entries read. Past the budget every worker takes folders only from the lane the walk is
// reading from, which hold the next folders on its stack, and puts what it finds back there;
// past twice the budget the workers stop until the walk catches up.
#pragma once

#include "folder_read.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace zelto_scan::detail {

class WorkPool {
 public:
  // The budget of waiting summaries: this much per entry read, and at least `min_budget`.
  static constexpr std::size_t kBudgetPerEntry = 24;

  // Starts `workers` threads that run at `io_priority` (a value of io_priority_of_this_thread).
  WorkPool(ReadContext& ctx, unsigned workers, int io_priority, std::size_t min_budget);
  ~WorkPool();  // stops the workers where they are and joins them
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // A folder known by its path only (the root, folders of a resumed queue), kept by the pool.
  FolderTask& seed(std::string path, std::uint16_t depth, bool noded, bool root);
  // Offers seeds to the workers; the last one is taken first.
  void offer(std::span<FolderTask* const> tasks);

  // Makes `task`'s summary ready: reads it on this thread when nobody has started it, else
  // waits for the reader.
  void complete(FolderTask& task);
  // The walk has used the summary; it leaves the budget and is freed.
  void consumed(FolderTask& task);
  // The walk will not enter this folder: it and what was found below it are never read.
  void drop(FolderTask& task);

 private:
  struct alignas(64) Lane {
    std::mutex mu;
    std::vector<FolderTask*> items;  // oldest at `head`, newest at the back
    std::size_t head = 0;
    std::atomic<std::size_t> size{0};
    std::deque<FolderTask> arena;  // tasks created by this lane's thread
  };
  enum class Pressure { none, soft, hard };

  void work(std::uint32_t lane);
  FolderTask* take_own(std::uint32_t lane, bool leave_newest);
  FolderTask* steal(std::uint32_t lane);
  FolderTask* woke_more(FolderTask* t);
  FolderTask* pop_newest(Lane& l, bool leave_newest = false);
  FolderTask* pop_oldest(Lane& l, bool leave_newest = false);
  bool claim(FolderTask& t);
  // Reads a claimed task; true when the walk was waiting for it.
  bool run(Reader& reader, FolderTask& t);
  void push(std::uint32_t lane, std::span<FolderTask* const> tasks);
  void wake_one();
  void wake_all();
  void sleep();
  bool work_waits() const;  // whether a sleeper could find something to do
  Pressure pressure() const { return pressure_at(buffered_.load(std::memory_order_relaxed)); }
  Pressure pressure_at(std::size_t buffered) const;
  void release(FolderTask& t);

  ReadContext& ctx_;
  int io_priority_;
  std::size_t min_budget_;
  std::vector<std::unique_ptr<Lane>> lanes_;
  Reader own_;  // the calling thread's reader, lane 0
  ChunkBoard board_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> buffered_{0};
  std::atomic<std::uint64_t> entries_read_{0};
  std::atomic<std::uint32_t> head_lane_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<std::uint32_t> wake_seq_{0};
  std::vector<std::thread> threads_;
};

}  // namespace zelto_scan::detail
