/*
 * Turns the activity and status records into JSON objects, one fixed key per field. The optional
 * error and token tail go through opt_json, so their keys are set even without a value.
 */
#include "zelto_desktop_lib/mcp/records.hpp"

namespace zelto_desktop_lib::mcp {

using zelto_base::record::Json;

void to_json(Json& j, const Activity& a) {
  j = Json::object();
  j["at"] = a.at;
  j["client"] = a.client;
  j["tool"] = a.tool;
  j["ok"] = a.ok;
  j["detail"] = a.detail;
}

void to_json(Json& j, const Status& s) {
  j = Json::object();
  j["enabled"] = s.enabled;
  j["port"] = s.port;
  j["running"] = s.running;
  j["error"] = zelto_base::record::opt_json(s.error);
  j["url"] = s.url;
  j["token_tail"] = zelto_base::record::opt_json(s.token_tail);
  j["exe"] = s.exe;
  j["log"] = s.log;
}

}  // namespace zelto_desktop_lib::mcp
