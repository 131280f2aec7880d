/*
 * Describes how two input records are read from and written to JSON, and converts sizes in GiB to
 * bytes. One description per record serves both directions, so field names and defaults can't
 * drift apart.
 */
#include "zelto_desktop_lib/schedule/tidy_inputs.hpp"

#include <algorithm>

namespace zelto_desktop_lib {

namespace record = zelto_base::record;
using record::def;
using record::Description;
using record::Json;
using record::opt;
using record::req;
using zelto_base::json::Node;

std::uint64_t gib_to_bytes(double gib) {
  if (!(gib > 0)) return 0;  // also NaN
  // The cap keeps the cast in range: 100000 GiB is 107374182400000 bytes, and infinity ends there
  // too. A size of 1.5 gives 1610612736.
  const double bytes = std::min(gib, 100000.0) * 1073741824.0;
  return static_cast<std::uint64_t>(bytes);
}

namespace {

// Built on the first call and shared from then on. A missing images_only reads as false, while
// library and target may be absent.
const Description<ScheduleInput>& schedule_input() {
  static const Description<ScheduleInput> d{
      "ScheduleInput",
      {req("preset", &ScheduleInput::preset), req("every", &ScheduleInput::every),
       req("idle_days", &ScheduleInput::idle_days), req("min_gb", &ScheduleInput::min_gb),
       opt("library", &ScheduleInput::library),
       def("images_only", &ScheduleInput::images_only, false),
       opt("target", &ScheduleInput::target)}};
  return d;
}

// The last five fields match those of ScheduleInput, so a change to one of them usually belongs in
// both.
const Description<PresetInput>& preset_input() {
  static const Description<PresetInput> d{
      "PresetInput",
      {req("id", &PresetInput::id), req("judge", &PresetInput::judge),
       req("idle_days", &PresetInput::idle_days), req("min_gb", &PresetInput::min_gb),
       opt("library", &PresetInput::library), def("images_only", &PresetInput::images_only, false),
       opt("target", &PresetInput::target)}};
  return d;
}

}  // namespace

record::Result read_record(const Node& n, ScheduleInput& out) {
  return schedule_input().read(n, out);
}
record::Result read_record(const Node& n, PresetInput& out) {
  return preset_input().read(n, out);
}

void to_json(Json& j, const ScheduleInput& in) {
  schedule_input().write(j, in);
}
void to_json(Json& j, const PresetInput& in) {
  preset_input().write(j, in);
}

}  // namespace zelto_desktop_lib
