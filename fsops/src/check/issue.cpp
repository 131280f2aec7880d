/*
 * Turns an issue into JSON, its kind named from the kIssueKinds table and its path as lossy text.
 */
#include "zelto_fsops/check/issue.hpp"

#include <zelto_base/path_text.hpp>

namespace zelto_fsops::check {

std::string_view issue_kind_name(IssueKind k) {
  return zelto_base::record::enum_name(k, kIssueKinds);
}

void to_json(zelto_base::record::Json& j, const Issue& issue) {
  j = zelto_base::record::Json::object();
  j["op_index"] = issue.op_index;
  j["kind"] = std::string(issue_kind_name(issue.kind));
  j["path"] = zelto_base::path_text::lossy(issue.path.native());
  // The key is left out when empty, so readers take its absence as no apps.
  if (!issue.apps.empty()) j["apps"] = issue.apps;
}

}  // namespace zelto_fsops::check
