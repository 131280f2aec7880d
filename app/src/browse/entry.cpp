/*
 * Turns one listing entry into a JSON object; `modified` goes through opt_json because it may be
 * unset.
 */
#include "zelto_desktop_lib/browse/entry.hpp"

namespace zelto_desktop_lib::browse {

void to_json(zelto_base::record::Json& j, const Entry& e) {
  j = zelto_base::record::Json::object();
  j["name"] = e.name;
  j["path"] = e.path;
  j["is_dir"] = e.is_dir;
  j["bytes"] = e.bytes;
  j["modified"] = zelto_base::record::opt_json(e.modified);
  j["kind"] = e.kind;
}

}  // namespace zelto_desktop_lib::browse
