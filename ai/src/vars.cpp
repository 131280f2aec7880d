/*
 * Converts Vars from and to JSON records. Paths take a detour in both directions: reading collects
 * them as PathText before they reach Vars, and writing can fail on them, while the other fields
 * are passed directly.
 */
#include "zelto_ai/vars.hpp"

namespace zelto_ai {

namespace record = zelto_base::record;
using record::Json;

record::Result read_record(const zelto_base::json::Node& n, Vars& out) {
  std::optional<zelto_fsops::PathText> target;
  std::optional<zelto_fsops::PathText> library;
  using Names = std::map<std::string, std::string>;
  auto r = record::Fields("Vars")
               .req("idle_days", out.idle_days)
               .req("min_bytes", out.min_bytes)
               .opt("target", target)
               .opt("library", library)
               .def("purpose_names", out.purpose_names, Names{})
               .def("loose_images_only", out.loose_images_only, false)
               .def("shelf_names", out.shelf_names, Names{})
               .read(n);
  if (!r) return r;
  // Reached only after a successful read, so a failed one leaves both paths as they were. The
  // reset clears old values when a key is absent.
  out.target.reset();
  out.library.reset();
  if (target) out.target = std::move(target->bytes);
  if (library) out.library = std::move(library->bytes);
  return {};
}

namespace {

std::expected<Json, std::string> opt_path(const std::optional<zelto_fsops::Path>& p) {
  // An absent path is written as null, so its key is still there.
  if (!p) return Json(nullptr);
  return zelto_fsops::path_json(*p);
}

// Sorted maps come out in ascending byte order of their keys.
Json names_json(const std::map<std::string, std::string>& names) {
  // Starting from an object makes an empty map come out as {} and not as null.
  Json j = Json::object();
  for (const auto& [k, v] : names) j[k] = v;
  return j;
}

}  // namespace

std::expected<Json, std::string> write_json(const Vars& vars) {
  auto target = opt_path(vars.target);
  auto library = opt_path(vars.library);
  // A failure of either path gives the same fixed error, before any of the record is built.
  if (!target || !library) return std::unexpected(std::string(zelto_fsops::kInvalidUtf8Path));
  Json j;
  j["idle_days"] = vars.idle_days;
  j["min_bytes"] = vars.min_bytes;
  j["target"] = std::move(*target);
  j["library"] = std::move(*library);
  j["purpose_names"] = names_json(vars.purpose_names);
  j["loose_images_only"] = vars.loose_images_only;
  j["shelf_names"] = names_json(vars.shelf_names);
  return j;
}

}  // namespace zelto_ai
