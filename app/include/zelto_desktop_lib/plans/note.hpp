// The note left on a plan run from outside (plan-notes.json: plan id -> Note), which the
// work history reads back.
#pragma once

#include <zelto_base/record.hpp>

#include <map>
#include <optional>
#include <string>

namespace zelto_desktop_lib::plans {

struct Note {
  std::string source;  // "mcp" for plans run through the MCP server
  std::optional<std::string> client;
  std::string summary;
};

using Notes = std::map<std::string, Note>;

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Note& out);
void to_json(zelto_base::record::Json& j, const Note& note);

}  // namespace zelto_desktop_lib::plans
