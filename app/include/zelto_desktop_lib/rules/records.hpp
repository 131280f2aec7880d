// The user's category rules, as rules.json stores them and rules_get/rules_save carry them.
// The readers take any category string; which ones count is decided on load and save.
#pragma once

#include <zelto_base/record.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zelto_desktop_lib::rules {

struct Custom {
  std::string id;  // "u1" ... "u12"
  std::string name;
  std::vector<std::string> keywords;
};

// Fixes folders matching `path` to a category, or to none.
struct FolderRule {
  std::string path;
  std::optional<std::string> category;
};

// Ties a name word, a path pattern or "@" and a file kind to a category, or to none.
struct ClueRule {
  std::string token;
  std::optional<std::string> category;
};

struct Rules {
  std::vector<Custom> custom;
  std::vector<FolderRule> folders;
  std::vector<ClueRule> clues;
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Custom& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, FolderRule& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, ClueRule& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Rules& out);

void to_json(zelto_base::record::Json& j, const Custom& c);
void to_json(zelto_base::record::Json& j, const FolderRule& r);
void to_json(zelto_base::record::Json& j, const ClueRule& r);
void to_json(zelto_base::record::Json& j, const Rules& r);

}  // namespace zelto_desktop_lib::rules
