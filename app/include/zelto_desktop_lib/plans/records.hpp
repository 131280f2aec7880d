// The plan preview as the interface and outside clients see it: one row per operation,
// the pre-flight findings and the byte total.
#pragma once

#include <zelto_base/record.hpp>
#include <zelto_fsops/check/issue.hpp>
#include <zelto_fsops/op.hpp>
#include <zelto_fsops/plan.hpp>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::plans {

struct OpView {
  std::uint64_t index = 0;                // position in the plan, the numbering of Issue::op_index
  std::string_view kind;                  // the operation's tag
  std::optional<zelto_fsops::Mode> mode;  // relocations only
  std::string src;                        // display text
  std::string dst;                        // display text of where the item ends up
  std::uint64_t bytes = 0;
};

// The row of one operation; `dst` is the relocation's destination, the renamed sibling,
// or the link's target.
OpView op_view(std::uint64_t index, const zelto_fsops::Op& op, std::uint64_t bytes);

void to_json(zelto_base::record::Json& j, const OpView& row);
// The row as a free JSON value, as MCP tool results carry it: members in name order.
nlohmann::json free_json(const OpView& row);

struct PlanView {
  zelto_fsops::Plan plan;
  std::vector<OpView> ops;
  std::vector<zelto_fsops::check::Issue> issues;
  std::uint64_t total_bytes = 0;
};

// Fails as writing the plan fails: an operation path that is not UTF-8.
std::expected<zelto_base::record::Json, std::string> write_json(const PlanView& view);

// The `preview` member of the replies that may carry a plan: the view, or null.
std::expected<zelto_base::record::Json, std::string> preview_json(
    const std::optional<PlanView>& view);

}  // namespace zelto_desktop_lib::plans
