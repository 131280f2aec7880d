/*
 * Reads and writes plans as JSON and checks plan ids. Writing a plan goes through the list of ops,
 * and the first op that cannot be written fails the whole plan, so no partial JSON is returned.
 */
#include "zelto_fsops/plan.hpp"

namespace zelto_fsops {

namespace record = zelto_base::record;
using record::Json;

bool valid_plan_id(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (const char c : id) {
    // Plain ASCII ranges keep the answer independent of the locale and leave out "/" and ".",
    // which matters because ids become folder names.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

record::Result read_record(const zelto_base::json::Node& n, Plan& out) {
  return record::Fields("Plan")
      .req("plan_id", out.plan_id)
      .def("summary", out.summary, std::string{})
      .req("ops", out.ops)
      .read(n);
}

std::expected<Json, std::string> write_json(const std::vector<Op>& ops) {
  Json list = Json::array();
  for (const auto& op : ops) {
    auto j = write_json(op);
    if (!j) return std::unexpected(j.error());
    list.push_back(std::move(*j));
  }
  return list;
}

std::expected<Json, std::string> write_json(const Plan& plan) {
  auto ops = write_json(plan.ops);
  if (!ops) return std::unexpected(ops.error());
  Json j;
  j["plan_id"] = plan.plan_id;
  j["summary"] = plan.summary;
  j["ops"] = std::move(*ops);
  return j;
}

}  // namespace zelto_fsops
