/*
 * Reads and writes a Retarget as a JSON object with the path fields lnk, from and to.
 */
#include "zelto_fsops/shortcut.hpp"

namespace zelto_fsops::shortcut {

namespace record = zelto_base::record;

record::Result read_record(const zelto_base::json::Node& n, Retarget& out) {
  PathText lnk;
  PathText from;
  PathText to;
  auto r = record::Fields("Retarget").req("lnk", lnk).req("from", from).req("to", to).read(n);
  if (!r) return r;
  // Assigned only after all three fields were read, so a failed read leaves `out` unchanged.
  out.lnk = std::move(lnk.bytes);
  out.from = std::move(from.bytes);
  out.to = std::move(to.bytes);
  return {};
}

std::expected<record::Json, std::string> write_json(const Retarget& r) {
  record::Json j = record::Json::object();
  // The first path that cannot be written ends the whole record; no partial object is returned.
  for (const auto& [key, path] : {std::pair{"lnk", &r.lnk}, {"from", &r.from}, {"to", &r.to}}) {
    auto text = path_json(*path);
    if (!text) return std::unexpected(text.error());
    j[key] = std::move(*text);
  }
  return j;
}

}  // namespace zelto_fsops::shortcut
