/*
 * Tracks progress and cancellation of a send through an optional hook, and turns the outcome into
 * JSON.
 */
#include "zelto_export/send.hpp"

#include <algorithm>

namespace zelto_export {

// Cancellation sticks: once the hook answers false, later calls fail without asking it again. With
// no hook, work goes on.
std::expected<void, ExportError> Progress::ask() {
  if (cancelled) return std::unexpected(ExportError::of(ExportError::Kind::cancelled));
  if (hook && !hook(snapshot())) {
    cancelled = true;
    return std::unexpected(ExportError::of(ExportError::Kind::cancelled));
  }
  return {};
}

std::expected<void, ExportError> Progress::step(std::string now) {
  current = std::move(now);
  return ask();
}

void Progress::finish() {
  current.clear();
  // The hook's answer is ignored, as nothing is left to cancel.
  if (!cancelled && hook) (void)hook(snapshot());
}

bool Sent::listed(const std::string& path) const {
  return std::any_of(failed.begin(), failed.end(), [&](const auto& f) { return f.first == path; });
}

void to_json(zelto_base::record::Json& j, const Sent& s) {
  j = zelto_base::record::Json::object();
  j["url"] = s.url;
  j["uploaded"] = s.uploaded;
  j["inlined"] = s.inlined;
  j["failed"] = s.failed;  // each pair as [path, message]
}

}  // namespace zelto_export
