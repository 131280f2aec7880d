/*
 * Writes findings and their enums as JSON and reads an action back, with the same kActions table
 * serving both directions, so a word written here is one that read_record accepts.
 */
#include "zelto_sysreport/model.hpp"

namespace zelto_sysreport::model {

namespace record = zelto_base::record;
using record::Json;

record::Result read_record(const zelto_base::json::Node& n, Action& out) {
  return record::read_enum(n, out, kActions, "Action");
}

void to_json(Json& j, const Area& a) {
  j = std::string(record::enum_name(a, kAreas));
}
void to_json(Json& j, const Severity& s) {
  j = std::string(record::enum_name(s, kSeverities));
}
void to_json(Json& j, const Action& a) {
  j = std::string(record::enum_name(a, kActions));
}

void to_json(Json& j, const Finding& f) {
  j = Json::object();
  j["id"] = f.id;
  j["area"] = f.area;
  j["severity"] = f.severity;
  j["count"] = f.count;
  // An empty optional becomes null, so the key is there even when there is no value.
  j["first_at"] = record::opt_json(f.first_at);
  j["last_at"] = record::opt_json(f.last_at);
  j["facts"] = f.facts;  // each pair as [name, value]
  j["action"] = record::opt_json(f.action);
}

}  // namespace zelto_sysreport::model
