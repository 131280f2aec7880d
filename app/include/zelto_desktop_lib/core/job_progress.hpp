// Progress callbacks of the long jobs that report through their own throttles and stop
// on their cancel counters: the exchange's folder collection, the exporter's send and the
// duplicate finder's search and verify steps. Each object belongs to one running job.
#pragma once

#include "zelto_desktop_lib/core/progress.hpp"

#include <zelto_dup/find.hpp>

#include <atomic>
#include <cstdint>
#include <string_view>

namespace zelto_desktop_lib {

// A cancel counter and the value it held when the job started.
struct CancelWatch {
  const std::atomic<std::uint64_t>* counter;
  std::uint64_t start;
  bool cancelled() const { return counter->load() != start; }
};

namespace share {

struct Counters {
  std::uint64_t files = 0;         // files of the folder handled so far
  std::uint64_t bytes_hashed = 0;  // bytes fingerprinted so far
  std::uint64_t total_bytes = 0;   // bytes of all files to fingerprint
};

inline constexpr std::uint64_t kHandOverFiles = 64;
inline constexpr std::uint64_t kHandOverBytes = 1u << 20;

class Progress {
 public:
  Progress(const AppHandle& app, CancelWatch cancel,
           const progress::Clock& clock = progress::monotonic())
      : app_(&app), cancel_(cancel), throttle_(progress::kScanInterval, clock) {}

  // Sends "share-progress" when due; answers whether the collection may go on.
  bool emit_progress(const Counters& c);
  // Adds a chunk read while fingerprinting; hands over to emit_progress only after 64
  // files or 1 MiB since the last hand-over, and otherwise just answers true.
  bool hash_progress(Counters& c, std::uint64_t chunk_bytes);

 private:
  const AppHandle* app_;
  CancelWatch cancel_;
  progress::Throttle throttle_;
  std::uint64_t handed_files_ = 0;
  std::uint64_t handed_bytes_ = 0;
};

}  // namespace share

// "export" is a keyword, hence the trailing underscore.
namespace export_ {

class Progress {
 public:
  Progress(const AppHandle& app, CancelWatch cancel,
           const progress::Clock& clock = progress::monotonic())
      : app_(&app), cancel_(cancel), throttle_(progress::kListInterval, clock) {}

  // Sends "export-progress" when due and always for the step that finishes the last file
  // (later calls with everything done, as during a retry wait, are throttled again);
  // answers whether the send may go on.
  bool emit_progress(std::uint64_t done, std::uint64_t total, std::string_view current,
                     std::uint64_t bytes_done, std::uint64_t bytes_total);

 private:
  const AppHandle* app_;
  CancelWatch cancel_;
  progress::Throttle throttle_;
  bool finished_sent_ = false;
};

}  // namespace export_

namespace dup {

// The full re-verification of a duplicate plan; called with each chunk read. One object
// serves a whole plan, so its picks share one 120 ms clock.
class VerifyProgress {
 public:
  VerifyProgress(const AppHandle& app, CancelWatch cancel, std::uint64_t bytes_expected,
                 const progress::Clock& clock = progress::monotonic())
      : app_(&app),
        cancel_(cancel),
        expected_(bytes_expected),
        throttle_(progress::kScanInterval, clock) {}

  // The next pick, of `bytes_expected` bytes: counting starts again, and a notice with
  // nothing read yet goes out when one is due. Answers true once cancelled.
  bool start(std::uint64_t bytes_expected);
  // Answers true once the duplicate search has been cancelled.
  bool verify_progress(std::uint64_t chunk_bytes);

 private:
  const AppHandle* app_;
  CancelWatch cancel_;
  std::uint64_t expected_;
  std::uint64_t done_ = 0;
  progress::Throttle throttle_;
};

// The compare step; called once per file compared. Its notices share the search's clock.
class CompareProgress {
 public:
  CompareProgress(const AppHandle& app, CancelWatch cancel, progress::Throttle& throttle)
      : app_(&app), cancel_(cancel), throttle_(&throttle) {}

  // The number of files the step expects to hash.
  void expect(std::uint64_t files) { expected_ = files; }
  // Answers true once the duplicate search has been cancelled.
  bool compare_progress(std::uint64_t file_bytes);

 private:
  const AppHandle* app_;
  CancelWatch cancel_;
  progress::Throttle* throttle_;
  std::uint64_t expected_ = 0;
  std::uint64_t files_ = 0;
  std::uint64_t bytes_ = 0;
};

// The progress of one duplicate search: "walk" and then "compare" notices on one 120 ms
// clock that starts with the search, and the cancel check of both stages.
class SearchProgress final : public zelto_dup::SearchProgress {
 public:
  SearchProgress(const AppHandle& app, CancelWatch cancel,
                 const progress::Clock& clock = progress::monotonic());
  SearchProgress(const SearchProgress&) = delete;
  SearchProgress& operator=(const SearchProgress&) = delete;

  bool walked(std::uint64_t files, std::uint64_t bytes) override;
  void expect(std::uint64_t files) override { compare_.expect(files); }
  bool sampled(std::uint64_t bytes) override { return compare_.compare_progress(bytes); }
  bool stopped() override { return cancel_.cancelled(); }

 private:
  const AppHandle* app_;
  CancelWatch cancel_;
  progress::Throttle throttle_;
  CompareProgress compare_;
};

}  // namespace dup

}  // namespace zelto_desktop_lib
