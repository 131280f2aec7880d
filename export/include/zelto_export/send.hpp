// What a send is given besides its plan and what it answers: the service addresses, the
// progress tracker with its go-on hook, and the result record.
#pragma once

#include "zelto_export/error.hpp"

#include <zelto_base/record.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zelto_export {

struct ClientConfig {
  std::string notion_base;  // no trailing "/"
  std::string miro_base;
  std::chrono::milliseconds timeout{60000};  // bounds each request
};

// A copy of the tracker's counters for the hook.
struct Snapshot {
  std::string current;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::uint64_t bytes_done = 0;
  std::uint64_t bytes_total = 0;
};

// The progress of one send. The hook reports it and answers whether the send may go on;
// once it has said no, `cancelled` stays set.
struct Progress {
  std::string current;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::uint64_t bytes_done = 0;
  std::uint64_t bytes_total = 0;
  std::function<bool(const Snapshot&)> hook;
  bool cancelled = false;

  Snapshot snapshot() const { return Snapshot{current, done, total, bytes_done, bytes_total}; }
  // Asks the hook with the counters as they are; `Cancelled` when it says stop or already
  // did.
  std::expected<void, ExportError> ask();
  // Names what is sent now, then asks.
  std::expected<void, ExportError> step(std::string now);
  // The last report of a send that got through its files; the answer does not matter.
  void finish();
};

// The reply of export_send.
struct Sent {
  std::string url;
  std::uint64_t uploaded = 0;
  std::uint64_t inlined = 0;
  std::vector<std::pair<std::string, std::string>> failed;  // path (may be empty), message

  bool listed(const std::string& path) const;
};

void to_json(zelto_base::record::Json& j, const Sent& s);

}  // namespace zelto_export
