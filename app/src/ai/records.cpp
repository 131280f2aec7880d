#include "zelto_desktop_lib/ai/records.hpp"

namespace zelto_desktop_lib::ai {

namespace record = zelto_base::record;
using record::Json;

void to_json(Json& j, const ConfigView& v) {
  j = Json::object();
  j["kind"] = v.kind;
  j["base_url"] = v.base_url;
  j["model"] = v.model;
  j["models"] = v.models;
  j["has_key"] = v.has_key;
  j["needs_key"] = v.needs_key;
  j["takes_key"] = v.takes_key;
  j["big_payload"] = v.big_payload;
  j["judge"] = v.judge;
  j["threshold"] = record::f32(v.threshold);
}

void to_json(Json& j, const TestReport& r) {
  j = Json::object();
  j["ok"] = r.ok;
  j["ms"] = r.ms;
  j["model"] = record::opt_json(r.model);
  j["code"] = record::opt_json(r.code);
  j["detail"] = record::opt_json(r.detail);
}

std::expected<Json, std::string> write_json(const Answer& a) {
  auto preview = plans::preview_json(a.preview);
  if (!preview) return std::unexpected(preview.error());
  Json confidences = Json::array();
  for (float c : a.confidences) confidences.push_back(record::f32(c));
  Json j;
  j["text"] = a.text;
  j["preview"] = std::move(*preview);
  j["confidences"] = std::move(confidences);
  j["preset"] = record::opt_json(a.preset);
  j["tools_used"] = a.tools_used;
  j["refusal"] = record::opt_json(a.refusal);
  return j;
}

}  // namespace zelto_desktop_lib::ai
