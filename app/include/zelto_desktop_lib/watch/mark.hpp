// One change that the disk watch noticed and recorded on a stored tree.
#pragma once

#include <zelto_base/record.hpp>

#include <string>

namespace zelto_desktop_lib::watch {

struct Mark {
  std::string key;    // cache key of the changed path
  bool tree = false;  // true: anything at or below `key` may have changed
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Mark& out);
void to_json(zelto_base::record::Json& j, const Mark& m);

}  // namespace zelto_desktop_lib::watch
