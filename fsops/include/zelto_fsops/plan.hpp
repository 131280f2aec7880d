// The unit the engine runs and journals.
#pragma once

#include "zelto_fsops/op.hpp"

#include <zelto_base/record.hpp>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_fsops {

struct Plan {
  std::string
      plan_id;  // "pln_" and the time in hexadecimal when the program made it; not checked here
  std::string summary;
  std::vector<Op> ops;
};

// True for an identifier that can safely name a folder: ^[A-Za-z0-9_-]{1,128}$. Every
// identifier is checked before it becomes part of a path.
bool valid_plan_id(std::string_view id);

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Plan& out);

// Fails with kInvalidUtf8Path when an operation holds a path that is not UTF-8.
std::expected<zelto_base::record::Json, std::string> write_json(const Plan& plan);
std::expected<zelto_base::record::Json, std::string> write_json(const std::vector<Op>& ops);

}  // namespace zelto_fsops
