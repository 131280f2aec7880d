/*
 * Answers questions about provider kinds, such as whether a key applies, and converts the provider
 * configuration from and to JSON, with kind names taken from one shared table.
 */
#include "zelto_ai/provider.hpp"

namespace zelto_ai {

namespace record = zelto_base::record;
using record::Json;

std::string_view kind_name(ProviderKind k) {
  return record::enum_name(k, kProviderKinds);
}

// DeepseekCompatible is the middle case: it takes a key but works without one. Whatever needs a
// key must also pass takes_key.
bool needs_key(ProviderKind k) {
  return k != ProviderKind::Ollama && k != ProviderKind::DeepseekCompatible;
}

bool takes_key(ProviderKind k) {
  return k != ProviderKind::Ollama;
}

bool is_judge(ProviderKind k) {
  return k == ProviderKind::Qiv;
}

record::Result read_record(const zelto_base::json::Node& n, ProviderKind& out) {
  return record::read_enum(n, out, kProviderKinds, "ProviderKind");
}

record::Result read_record(const zelto_base::json::Node& n, ProviderConfig& out) {
  // A missing big_payload reads as false.
  return record::Fields("ProviderConfig")
      .req("kind", out.kind)
      .req("base_url", out.base_url)
      .req("model", out.model)
      .def("big_payload", out.big_payload, false)
      .opt("threshold", out.threshold)
      .read(n);
}

void to_json(Json& j, const ProviderKind& k) {
  j = std::string(kind_name(k));
}

void to_json(Json& j, const ProviderConfig& c) {
  j = Json::object();
  j["kind"] = c.kind;
  j["base_url"] = c.base_url;
  j["model"] = c.model;
  j["big_payload"] = c.big_payload;
  // An unset threshold is written as null, so the key is present either way.
  j["threshold"] = c.threshold ? record::f32(*c.threshold) : Json(nullptr);
}

}  // namespace zelto_ai
