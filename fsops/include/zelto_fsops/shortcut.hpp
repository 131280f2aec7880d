// A link file that a step re-pointed, as the journal records it.
#pragma once

#include "zelto_fsops/path_json.hpp"

#include <zelto_base/record.hpp>

#include <expected>
#include <string>

namespace zelto_fsops::shortcut {

struct Retarget {
  Path lnk;   // the link file
  Path from;  // what it pointed to before
  Path to;    // what it points to now
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Retarget& out);

// {"lnk","from","to"}; fails with kInvalidUtf8Path for a path that is not UTF-8.
std::expected<zelto_base::record::Json, std::string> write_json(const Retarget& r);

}  // namespace zelto_fsops::shortcut
