/*
 * Describes how the category rules are read from and written to JSON. Each type has one
 * description listing its keys and members, and the read_record and to_json overloads both go
 * through it, so the two directions cannot drift apart. A new member needs only an entry in its
 * description.
 */
#include "zelto_desktop_lib/rules/records.hpp"

namespace zelto_desktop_lib::rules {

namespace record = zelto_base::record;
using record::def;
using record::Description;
using record::Json;
using record::opt;
using record::req;
using zelto_base::json::Node;

namespace {

const Description<Custom>& custom() {
  // Built on first use and kept for the life of the program, so the returned reference stays
  // valid.
  static const Description<Custom> d{
      "Custom",
      {req("id", &Custom::id), req("name", &Custom::name), req("keywords", &Custom::keywords)}};
  return d;
}

const Description<FolderRule>& folder_rule() {
  // The path is required, while a rule without a category is still accepted.
  static const Description<FolderRule> d{
      "FolderRule", {req("path", &FolderRule::path), opt("category", &FolderRule::category)}};
  return d;
}

const Description<ClueRule>& clue_rule() {
  static const Description<ClueRule> d{
      "ClueRule", {req("token", &ClueRule::token), opt("category", &ClueRule::category)}};
  return d;
}

const Description<Rules>& rules() {
  // Each list defaults to empty, so an object that names only "clues" still reads as complete
  // rules.
  static const Description<Rules> d{"Rules",
                                    {def("custom", &Rules::custom, std::vector<Custom>{}),
                                     def("folders", &Rules::folders, std::vector<FolderRule>{}),
                                     def("clues", &Rules::clues, std::vector<ClueRule>{})}};
  return d;
}

}  // namespace

record::Result read_record(const Node& n, Custom& out) {
  return custom().read(n, out);
}
record::Result read_record(const Node& n, FolderRule& out) {
  return folder_rule().read(n, out);
}
record::Result read_record(const Node& n, ClueRule& out) {
  return clue_rule().read(n, out);
}
record::Result read_record(const Node& n, Rules& out) {
  return rules().read(n, out);
}

void to_json(Json& j, const Custom& c) {
  custom().write(j, c);
}
void to_json(Json& j, const FolderRule& r) {
  folder_rule().write(j, r);
}
void to_json(Json& j, const ClueRule& r) {
  clue_rule().write(j, r);
}
void to_json(Json& j, const Rules& r) {
  rules().write(j, r);
}

}  // namespace zelto_desktop_lib::rules
