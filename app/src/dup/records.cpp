/*
 * Builds the JSON answer for a PlanReply; the preview is encoded first because it alone can fail,
 * and its error text then replaces the answer.
 */
#include "zelto_desktop_lib/dup/records.hpp"

namespace zelto_desktop_lib::dup {

std::expected<zelto_base::record::Json, std::string> write_json(const PlanReply& reply) {
  auto preview = plans::preview_json(reply.preview);
  if (!preview) return std::unexpected(preview.error());
  zelto_base::record::Json j;
  j["preview"] = std::move(*preview);
  j["summary"] = reply.summary;
  j["skipped"] = reply.skipped;
  return j;
}

}  // namespace zelto_desktop_lib::dup
