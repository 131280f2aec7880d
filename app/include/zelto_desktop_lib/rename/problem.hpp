// The record of one file the rename preview could not name.
#pragma once

#include <zelto_base/record.hpp>
#include <zelto_rename/propose.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib {

struct RenameProblem {
  std::string name;       // the file's name as the preview shows it
  std::string_view code;  // "rename-missing-field", "rename-bad-value", "rename-empty-name",
                          // "rename-no-file-name" or "rename-too-many"
  std::optional<std::string> field;
  std::optional<std::string> value;

  static RenameProblem of(std::string name, const zelto_rename::propose::Problem& problem);
};

void to_json(zelto_base::record::Json& j, const RenameProblem& p);

}  // namespace zelto_desktop_lib
