#include "zelto_dup/plan_input.hpp"

namespace zelto_dup {

namespace record = zelto_base::record;
using record::Fields;
using record::Json;
using zelto_base::json::Node;

record::Result read_record(const Node& n, PickKind& out) {
  return record::read_enum(n, out, kPickKinds, "PickKind");
}

record::Result read_record(const Node& n, DupPick& out) {
  return Fields("DupPick")
      .req("kind", out.kind)
      .req("keep", out.keep)
      .req("remove", out.remove)
      .read(n);
}

record::Result read_record(const Node& n, DupPlanInput& out) {
  return Fields("DupPlanInput")
      .req("groups", out.groups)
      .req("rebuildable", out.rebuildable)
      .def("link", out.link, false)
      .read(n);
}

void to_json(Json& j, const PickKind& k) {
  j = std::string(record::enum_name(k, kPickKinds));
}

void to_json(Json& j, const DupPick& p) {
  j = Json::object();
  j["kind"] = p.kind;
  j["keep"] = p.keep;
  j["remove"] = p.remove;
}

void to_json(Json& j, const DupPlanInput& in) {
  j = Json::object();
  j["groups"] = in.groups;
  j["rebuildable"] = in.rebuildable;
  j["link"] = in.link;
}

}  // namespace zelto_dup
