#include "zelto_play/probe.hpp"

namespace zelto_play::probe {

void to_json(zelto_base::record::Json& j, const Probe& p) {
  j = zelto_base::record::Json::object();
  j["container"] = p.container;
  j["video"] = p.video;
  j["audio"] = p.audio;
  j["width"] = zelto_base::record::opt_json(p.width);
  j["height"] = zelto_base::record::opt_json(p.height);
}

}  // namespace zelto_play::probe
