/*
 * Converts a duplicate plan and its picks between JSON and structs. One description per struct
 * serves both reading and writing, and one name table does the same for the pick kind, so both
 * directions use the same names.
 */
#include "zelto_dup/plan_input.hpp"

namespace zelto_dup {

namespace record = zelto_base::record;
using record::def;
using record::Description;
using record::Json;
using record::req;
using zelto_base::json::Node;

namespace {

const Description<DupPick>& dup_pick() {
  static const Description<DupPick> d{
      "DupPick",
      {req("kind", &DupPick::kind), req("keep", &DupPick::keep), req("remove", &DupPick::remove)}};
  return d;
}

const Description<DupPlanInput>& dup_plan_input() {
  // Built on the first call and then shared. `link` is the one field made with a default, false;
  // the others are required.
  static const Description<DupPlanInput> d{
      "DupPlanInput",
      {req("groups", &DupPlanInput::groups), req("rebuildable", &DupPlanInput::rebuildable),
       def("link", &DupPlanInput::link, false)}};
  return d;
}

}  // namespace

record::Result read_record(const Node& n, PickKind& out) {
  return record::read_enum(n, out, kPickKinds, "PickKind");
}

record::Result read_record(const Node& n, DupPick& out) {
  return dup_pick().read(n, out);
}

record::Result read_record(const Node& n, DupPlanInput& out) {
  return dup_plan_input().read(n, out);
}

void to_json(Json& j, const PickKind& k) {
  j = std::string(record::enum_name(k, kPickKinds));
}

void to_json(Json& j, const DupPick& p) {
  dup_pick().write(j, p);
}

void to_json(Json& j, const DupPlanInput& in) {
  dup_plan_input().write(j, in);
}

}  // namespace zelto_dup
