#include "zelto_ai/refusal.hpp"

namespace zelto_ai::refusal {

using zelto_base::record::Json;

void to_json(Json& j, const Reason& r) {
  j = std::string(zelto_base::record::enum_name(r, kReasons));
}

void to_json(Json& j, const Refusal& r) {
  j = Json::object();
  Json reasons = Json::array();
  for (Reason reason : r.reasons) reasons.push_back(reason);
  j["reasons"] = std::move(reasons);
  j["windows_made"] = r.windows_made;
}

}  // namespace zelto_ai::refusal
