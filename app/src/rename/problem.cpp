/*
 * Translates a rename problem into a message code with the field and value it concerns, and writes
 * it as JSON for the preview reply.
 */
#include "zelto_desktop_lib/rename/problem.hpp"

namespace zelto_desktop_lib {

RenameProblem RenameProblem::of(std::string name, const zelto_rename::propose::Problem& problem) {
  using Kind = zelto_rename::propose::Problem::Kind;
  // The code starts empty and is set by the switch; a new kind needs its own case or it goes out
  // without a code.
  RenameProblem out{std::move(name), "", std::nullopt, std::nullopt};
  switch (problem.kind) {
    case Kind::missing_field:
      out.code = "rename-missing-field";
      out.field = problem.field;
      break;
    case Kind::bad_value:
      out.code = "rename-bad-value";
      out.field = problem.field;
      out.value = problem.value;
      break;
    case Kind::empty_name:
      out.code = "rename-empty-name";
      break;
    case Kind::no_file_name:
      out.code = "rename-no-file-name";
      break;
    case Kind::too_many:
      out.code = "rename-too-many";
      break;
  }
  return out;
}

void to_json(zelto_base::record::Json& j, const RenameProblem& p) {
  j = zelto_base::record::Json::object();
  j["name"] = p.name;
  j["code"] = std::string(p.code);
  // Both keys are written for every code, so readers need not test whether they are present.
  j["field"] = zelto_base::record::opt_json(p.field);
  j["value"] = zelto_base::record::opt_json(p.value);
}

}  // namespace zelto_desktop_lib
