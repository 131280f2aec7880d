#include "zelto_desktop_lib/subtitle/pick.hpp"

#include <zelto_base/path_text.hpp>

namespace zelto_desktop_lib::subtitle {

std::string video_key(const zelto_fsops::Path& video) {
  return zelto_base::path_text::lossy(video.native());
}

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Pick& out) {
  return zelto_base::record::Fields("Pick").req("subtitle", out.subtitle).req("at", out.at).read(n);
}

void to_json(zelto_base::record::Json& j, const Pick& p) {
  j = zelto_base::record::Json::object();
  j["subtitle"] = p.subtitle;
  j["at"] = p.at;
}

}  // namespace zelto_desktop_lib::subtitle
