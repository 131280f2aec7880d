#include "zelto_desktop_lib/watch/mark.hpp"

namespace zelto_desktop_lib::watch {

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Mark& out) {
  return zelto_base::record::Fields("Mark").req("key", out.key).req("tree", out.tree).read(n);
}

void to_json(zelto_base::record::Json& j, const Mark& m) {
  j = zelto_base::record::Json::object();
  j["key"] = m.key;
  j["tree"] = m.tree;
}

}  // namespace zelto_desktop_lib::watch
