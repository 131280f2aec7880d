#include "zelto_share/mine.hpp"

namespace zelto_share::mine {

void to_json(zelto_base::record::Json& j, const MyPost& p) {
  j = zelto_base::record::Json::object();
  j["id"] = p.id;
  j["kind"] = p.kind;
  j["title"] = p.title;
  j["created_at"] = p.created_at;
  j["url"] = p.url;
}

}  // namespace zelto_share::mine
