#include "zelto_ai/refusal.hpp"

namespace zelto_ai::refusal {

using zelto_base::record::Json;

void to_json(Json& j, const Reason& r) {
  j = std::string(zelto_base::record::enum_name(r, kReasons));
}

void to_json(Json& j, const Refusal& r) {
  j = Json::object();
  j["reasons"] = r.reasons;
  j["windows_made"] = r.windows_made;
}

}  // namespace zelto_ai::refusal
