/*
 * Turns the running counts of share, export and duplicate-search jobs into events for the app, and
 * tells the job through the return value whether to go on. A throttle decides whether a count is
 * sent; cancellation is read apart from it, so a dropped notice does not hide a cancel. The sense
 * of the result differs: in share and export true means carry on, in dup true means stop.
 */
#include "zelto_desktop_lib/core/job_progress.hpp"

#include "zelto_desktop_lib/core/event_payloads.hpp"

#include <algorithm>

namespace zelto_desktop_lib {

namespace share {

bool Progress::emit_progress(const Counters& c) {
  if (throttle_.take()) {
    app_->emit(events::kShareProgress,
               events::ShareProgress{c.files, c.bytes_hashed, c.total_bytes}.to_json());
  }
  return !cancel_.cancelled();
}

bool Progress::hash_progress(Counters& c, std::uint64_t chunk_bytes) {
  c.bytes_hashed += chunk_bytes;
  // Cheap until enough has gone by: not even the clock is read.
  if (c.files - handed_files_ < kHandOverFiles && c.bytes_hashed - handed_bytes_ < kHandOverBytes) {
    // Below both limits the cancel flag is not read either, so a cancel is noticed at the next
    // hand-over. Reaching one limit, files or bytes, is enough to get there.
    return true;
  }
  handed_files_ = c.files;
  handed_bytes_ = c.bytes_hashed;
  return emit_progress(c);
}

}  // namespace share

namespace export_ {

bool Progress::emit_progress(std::uint64_t done, std::uint64_t total, std::string_view current,
                             std::uint64_t bytes_done, std::uint64_t bytes_total) {
  bool send = false;
  // The first notice with equal counts skips the throttle, so the final state is not lost; 0 of 0
  // counts as finished too. Later equal counts are throttled like the rest.
  if (done == total && !finished_sent_) {
    throttle_.mark();
    send = true;
    finished_sent_ = true;
  } else {
    send = throttle_.take();
  }
  if (send) {
    app_->emit(events::kExportProgress,
               events::ExportProgress{done, total, std::string(current), bytes_done, bytes_total}
                   .to_json());
  }
  return !cancel_.cancelled();
}

}  // namespace export_

namespace dup {

bool VerifyProgress::start(std::uint64_t bytes_expected) {
  expected_ = bytes_expected;
  done_ = 0;
  if (throttle_.take()) {
    app_->emit(events::kDupProgress, events::DupProgress{"verify", 0, 0, expected_}.to_json());
  }
  return cancel_.cancelled();
}

bool VerifyProgress::verify_progress(std::uint64_t chunk_bytes) {
  done_ += chunk_bytes;
  if (throttle_.take()) {
    // Reading more than was measured must not show more than the whole: 120 of 100 expected bytes
    // goes out as 100 of 100.
    app_->emit(events::kDupProgress,
               events::DupProgress{"verify", 0, std::min(done_, expected_), expected_}.to_json());
  }
  return cancel_.cancelled();
}

bool CompareProgress::compare_progress(std::uint64_t file_bytes) {
  ++files_;
  bytes_ += file_bytes;
  if (throttle_->take()) {
    // Here the total gives way instead: with 10 files expected, the 12th is reported as 12 of 12.
    app_->emit(
        events::kDupProgress,
        events::DupProgress{"compare", files_, bytes_, std::max(files_, expected_)}.to_json());
  }
  return cancel_.cancelled();
}

// compare_ is handed this object's throttle_, so walking and comparing share one interval.
SearchProgress::SearchProgress(const AppHandle& app, CancelWatch cancel,
                               const progress::Clock& clock)
    : app_(&app),
      cancel_(cancel),
      throttle_(progress::kScanInterval, clock),
      compare_(app, cancel, throttle_) {
  // The first notice comes one interval after the start, not at once.
  throttle_.mark();
}

bool SearchProgress::walked(std::uint64_t files, std::uint64_t bytes) {
  if (throttle_.take()) {
    app_->emit(events::kDupProgress, events::DupProgress{"walk", files, bytes, 0}.to_json());
  }
  return cancel_.cancelled();
}

}  // namespace dup

}  // namespace zelto_desktop_lib
