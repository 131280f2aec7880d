#include "zelto_base/blake3_files.hpp"

#include <fcntl.h>
#include <linux/ioprio.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zelto_base::blake3 {

namespace {

// One part: a whole subtree, large enough that a read and its hashing outweigh handing
// it out, small enough to stay in the processor's cache between the two.
constexpr std::size_t kPart = std::size_t{256} * 1024;
constexpr std::uint64_t kPartChunks = kPart / kChunkLen;

struct alignas(4096) Buffer {
  std::uint8_t bytes[kPart];
};

std::error_code last_error() {
  return {errno, std::generic_category()};
}

unsigned default_threads() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// Reads up to `want` bytes at `offset`, short only at the end of the file.
std::expected<std::size_t, std::error_code> read_at(int fd, std::uint8_t* out, std::size_t want,
                                                    std::uint64_t offset) {
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(fd, out + got, want - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// One file in flight. Its work items are its whole parts and then one more: the tail after
// them (or, for a file of one part, the whole file read to its end).
struct Job {
  UniqueFd fd;
  std::uint64_t size = 0;
  std::size_t parts = 0;
  std::size_t next = 0;  // the next item to hand out
  std::size_t left = 0;  // items not finished
  std::vector<Digest> cvs;
  std::vector<std::uint8_t> tail;
  bool changed = false;  // a part read short: the file shrank while it was read
  std::optional<std::error_code> error;
  bool finished = false;
  std::expected<FileHash, std::error_code> result{};

  std::size_t items() const { return parts + 1; }
};

}  // namespace

struct FileHasher::Pool {
  explicit Pool(unsigned n) : count(n) {
    const long prio = ::syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, 0);
    for (unsigned i = 1; i < count; ++i) {
      workers.emplace_back([this, prio] {
        if (prio >= 0) (void)::syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, 0, prio);
        work();
      });
    }
  }

  ~Pool() {
    {
      std::lock_guard lock(m);
      quit = true;
    }
    work_ready.notify_all();
    workers.clear();  // joins
  }

  // Under `m`: the first item not handed out yet, in file order.
  Job* take() {
    if (stop) return nullptr;
    for (auto& job : jobs) {
      if (job->finished || job->next >= job->items()) continue;
      ++busy;
      return job.get();
    }
    return nullptr;
  }

  void work() {
    const auto buffer = std::make_unique_for_overwrite<Buffer>();
    std::unique_lock lock(m);
    for (;;) {
      Job* job = nullptr;
      work_ready.wait(lock, [&] { return quit || (job = take()) != nullptr; });
      if (quit) return;
      run_taken(lock, *job, buffer->bytes);
    }
  }

  // Runs the item just taken from `job` with `m` released, then books it; the thread that
  // finishes a file's last item puts the file together.
  void run_taken(std::unique_lock<std::mutex>& lock, Job& job, std::uint8_t* buffer) {
    const std::size_t item = job.next++;
    lock.unlock();
    run_item(job, item, buffer);
    lock.lock();
    const bool last = --job.left == 0;
    if (last) {
      lock.unlock();
      assemble(job, buffer);
      lock.lock();
      job.finished = true;
    }
    --busy;
    if (last || (stop && busy == 0)) finished_one.notify_all();
  }

  bool report(std::uint64_t n) {
    if (stop) return false;
    if (!*on_read) return true;
    std::lock_guard one(read_m);
    if (stop) return false;
    if ((*on_read)(n)) return true;
    stop = true;
    { std::lock_guard wake(m); }
    finished_one.notify_all();
    return false;
  }

  // The whole file from offset 0 to its end on this thread.
  std::expected<FileHash, std::error_code> whole(int fd, std::uint8_t* buffer) {
    Hasher h(backend);
    std::uint64_t at = 0;
    for (;;) {
      auto n = read_at(fd, buffer, kPart, at);
      if (!n) return std::unexpected(n.error());
      if (*n == 0) break;
      h.update(std::span<const std::uint8_t>(buffer, *n));
      at += *n;
      if (!report(*n)) return std::unexpected(std::make_error_code(std::errc::operation_canceled));
    }
    return FileHash{h.finalize(), at};
  }

  void run_item(Job& job, std::size_t item, std::uint8_t* buffer) {
    if (stop || job.error || job.changed) return;
    if (job.parts == 0) {
      job.result = whole(job.fd.get(), buffer);
      return;
    }
    const std::uint64_t at = item * kPart;
    const bool tail = item == job.parts;
    const std::size_t want = tail ? static_cast<std::size_t>(job.size - at) : kPart;
    std::uint8_t* into = tail ? job.tail.data() : buffer;
    auto n = read_at(job.fd.get(), into, want, at);
    if (!n) {
      job.error = n.error();
      return;
    }
    if (*n < want) {
      job.changed = true;
      return;
    }
    if (!tail) {
      job.cvs[item] = Hasher::subtree_cv(std::span<const std::uint8_t>(buffer, kPart),
                                         item * kPartChunks, backend);
    }
    (void)report(want);
  }

  // The parts' chaining values, then the tail and whatever was added after it.
  void assemble(Job& job, std::uint8_t* buffer) {
    if (stop || job.parts == 0) return;
    if (job.error) {
      job.result = std::unexpected(*job.error);
      return;
    }
    if (job.changed) {
      job.result = whole(job.fd.get(), buffer);
      return;
    }
    Hasher h(backend);
    for (const auto& cv : job.cvs) h.push_subtree(cv, kPartChunks);
    h.update(job.tail);
    std::uint64_t at = job.size;
    for (;;) {
      auto n = read_at(job.fd.get(), buffer, kPart, at);
      if (!n) {
        job.result = std::unexpected(n.error());
        return;
      }
      if (*n == 0) break;
      h.update(std::span<const std::uint8_t>(buffer, *n));
      at += *n;
      if (!report(*n)) return;
    }
    job.result = FileHash{h.finalize(), at};
  }

  std::unique_ptr<Job> make_job(std::expected<UniqueFd, std::error_code> fd) {
    auto job = std::make_unique<Job>();
    if (!fd) {
      job->result = std::unexpected(fd.error());
      job->finished = true;
      return job;
    }
    struct stat st {};
    if (::fstat(fd->get(), &st) != 0) {
      job->result = std::unexpected(last_error());
      job->finished = true;
      return job;
    }
    if (!S_ISREG(st.st_mode)) {
      job->result = std::unexpected(std::make_error_code(
          S_ISDIR(st.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument));
      job->finished = true;
      return job;
    }
    ::posix_fadvise(fd->get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    job->fd = std::move(*fd);
    job->size = static_cast<std::uint64_t>(st.st_size);
    // One thread alone reads the file whole; so does a file of at most two parts.
    if (count > 1 && job->size > 2 * kPart) {
      job->parts = static_cast<std::size_t>((job->size - 1) / kPart);
      job->cvs.resize(job->parts);
      job->tail.resize(static_cast<std::size_t>(job->size - job->parts * kPart));
    }
    job->left = job->items();
    return job;
  }

  const unsigned count;
  const Backend backend = best_backend();
  std::mutex m;
  std::condition_variable work_ready;
  std::condition_variable finished_one;
  std::deque<std::unique_ptr<Job>> jobs;
  std::size_t busy = 0;
  bool quit = false;
  std::atomic<bool> stop = false;
  const OnRead* on_read = nullptr;
  std::mutex read_m;  // one on_read call at a time
  std::vector<std::jthread> workers;
};

FileHasher::FileHasher(unsigned threads)
    : pool_(std::make_unique<Pool>(threads == 0 ? default_threads() : threads)) {}

FileHasher::~FileHasher() = default;

unsigned FileHasher::threads() const {
  return pool_->count;
}

std::expected<void, std::error_code> FileHasher::digest_all(std::size_t count, const Open& open,
                                                            const Done& done,
                                                            const OnRead& on_read) {
  Pool& p = *pool_;
  const std::size_t ahead = 2 * static_cast<std::size_t>(p.count);
  const auto buffer = std::make_unique_for_overwrite<Buffer>();
  std::unique_lock lock(p.m);
  p.on_read = &on_read;
  p.stop = false;
  std::size_t opened = 0;
  std::size_t delivered = 0;
  while (delivered < count && !p.stop) {
    if (opened < count && opened - delivered < ahead) {
      lock.unlock();
      auto job = p.make_job(open(opened));
      lock.lock();
      const std::size_t wake = std::min<std::size_t>(job->finished ? 0 : job->items(), p.count);
      p.jobs.push_back(std::move(job));
      ++opened;
      for (std::size_t i = 0; i < wake; ++i) p.work_ready.notify_one();
      continue;
    }
    Job& front = *p.jobs.front();
    if (front.finished) {
      auto result = std::move(front.result);
      p.jobs.pop_front();
      lock.unlock();
      done(delivered, std::move(result));
      lock.lock();
      ++delivered;
      continue;
    }
    if (Job* job = p.take()) {
      p.run_taken(lock, *job, buffer->bytes);
      continue;
    }
    p.finished_one.wait(lock, [&] { return p.stop || p.jobs.front()->finished; });
  }
  // Stopped: the parts still being read finish before their files go.
  p.finished_one.wait(lock, [&] { return p.busy == 0; });
  p.jobs.clear();
  p.on_read = nullptr;
  if (delivered < count)
    return std::unexpected(std::make_error_code(std::errc::operation_canceled));
  return {};
}

std::expected<FileHash, std::error_code> FileHasher::digest(int fd, const OnRead& on_read) {
  std::expected<FileHash, std::error_code> out = std::unexpected(std::error_code());
  auto ran = digest_all(
      1,
      [fd](std::size_t) -> std::expected<UniqueFd, std::error_code> {
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return std::unexpected(last_error());
        return UniqueFd(copy);
      },
      [&out](std::size_t, std::expected<FileHash, std::error_code> r) { out = std::move(r); },
      on_read);
  if (!ran) return std::unexpected(ran.error());
  return out;
}

}  // namespace zelto_base::blake3
