#include "zelto_desktop_lib/plans/records.hpp"

#include <zelto_base/path_text.hpp>

namespace zelto_desktop_lib::plans {

using zelto_base::record::Json;

namespace {

std::string display(const zelto_fsops::Path& p) {
  return zelto_base::path_text::lossy(p.native());
}

}  // namespace

OpView op_view(std::uint64_t index, const zelto_fsops::Op& op, std::uint64_t bytes) {
  OpView row;
  row.index = index;
  row.kind = zelto_fsops::op_tag(op);
  row.bytes = bytes;
  if (const auto* r = std::get_if<zelto_fsops::Relocate>(&op)) {
    row.mode = r->mode;
    row.src = display(r->src);
    row.dst = display(r->dst);
  } else if (const auto* n = std::get_if<zelto_fsops::Rename>(&op)) {
    row.src = display(n->src);
    row.dst = display(zelto_fsops::renamed(n->src, n->new_name));
  } else {
    const auto& w = std::get<zelto_fsops::ReplaceWithLink>(op);
    row.src = display(w.src);
    row.dst = display(w.target);
  }
  return row;
}

void to_json(Json& j, const OpView& row) {
  j = Json::object();
  j["index"] = row.index;
  j["kind"] = std::string(row.kind);
  j["mode"] = row.mode ? Json(*row.mode) : Json(nullptr);
  j["src"] = row.src;
  j["dst"] = row.dst;
  j["bytes"] = row.bytes;
}

nlohmann::json free_json(const OpView& row) {
  nlohmann::json j = nlohmann::json::object();
  j["index"] = row.index;
  j["kind"] = std::string(row.kind);
  j["mode"] = row.mode ? nlohmann::json(std::string(zelto_fsops::mode_name(*row.mode)))
                       : nlohmann::json(nullptr);
  j["src"] = row.src;
  j["dst"] = row.dst;
  j["bytes"] = row.bytes;
  return j;
}

std::expected<Json, std::string> write_json(const PlanView& view) {
  auto plan = zelto_fsops::write_json(view.plan);
  if (!plan) return std::unexpected(plan.error());
  Json j;
  j["plan"] = std::move(*plan);
  j["ops"] = view.ops;
  j["issues"] = view.issues;
  j["total_bytes"] = view.total_bytes;
  return j;
}

std::expected<Json, std::string> preview_json(const std::optional<PlanView>& view) {
  if (!view) return Json(nullptr);
  return write_json(*view);
}

}  // namespace zelto_desktop_lib::plans
