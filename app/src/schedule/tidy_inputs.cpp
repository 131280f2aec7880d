#include "zelto_desktop_lib/schedule/tidy_inputs.hpp"

#include <algorithm>

namespace zelto_desktop_lib {

namespace record = zelto_base::record;
using record::Fields;
using record::Json;
using zelto_base::json::Node;

std::uint64_t gib_to_bytes(double gib) {
  if (!(gib > 0)) return 0;  // also NaN
  const double bytes = std::min(gib, 100000.0) * 1073741824.0;
  return static_cast<std::uint64_t>(bytes);
}

record::Result read_record(const Node& n, ScheduleInput& out) {
  return Fields("ScheduleInput")
      .req("preset", out.preset)
      .req("every", out.every)
      .req("idle_days", out.idle_days)
      .req("min_gb", out.min_gb)
      .opt("library", out.library)
      .def("images_only", out.images_only, false)
      .opt("target", out.target)
      .read(n);
}

record::Result read_record(const Node& n, PresetInput& out) {
  return Fields("PresetInput")
      .req("id", out.id)
      .req("judge", out.judge)
      .req("idle_days", out.idle_days)
      .req("min_gb", out.min_gb)
      .opt("library", out.library)
      .def("images_only", out.images_only, false)
      .opt("target", out.target)
      .read(n);
}

void to_json(Json& j, const ScheduleInput& in) {
  j = Json::object();
  j["preset"] = in.preset;
  j["every"] = in.every;
  j["idle_days"] = in.idle_days;
  j["min_gb"] = record::f64(in.min_gb);
  j["library"] = record::opt_json(in.library);
  j["images_only"] = in.images_only;
  j["target"] = record::opt_json(in.target);
}

void to_json(Json& j, const PresetInput& in) {
  j = Json::object();
  j["id"] = in.id;
  j["judge"] = in.judge;
  j["idle_days"] = in.idle_days;
  j["min_gb"] = record::f64(in.min_gb);
  j["library"] = record::opt_json(in.library);
  j["images_only"] = in.images_only;
  j["target"] = record::opt_json(in.target);
}

}  // namespace zelto_desktop_lib
