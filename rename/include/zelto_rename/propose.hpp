// Name proposals: one new name (or the reason there is none) for every file of a list,
// from each file's fields and one naming rule. Numbering follows the date and natural
// name order, `{seq}` skips numbers the files already carry, separators around empty
// optional slots are cleaned up, names fit 255 bytes, and collisions with each other and
// with the disk get "_2" ... "_9999". Nothing here changes a file.
#pragma once

#include "zelto_rename/fields.hpp"
#include "zelto_rename/template.hpp"

#include <zelto_fsops/op.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_rename::propose {

struct Item {
  std::string source;  // the file's path
  Fields fields;
};

struct ProposeOptions {
  std::optional<std::string> destination;  // where names of two or more components go
  std::uint32_t seq_start = 1;
};

// Why no name was made, in the order of their message ids.
struct Problem {
  enum class Kind : std::uint8_t { missing_field, bad_value, empty_name, no_file_name, too_many };
  Kind kind = Kind::empty_name;
  std::string field;  // missing_field, bad_value
  std::string value;  // bad_value: the raw value

  static Problem of(Kind kind) { return {kind, {}, {}}; }
  static Problem missing(std::string field) { return {Kind::missing_field, std::move(field), {}}; }
  static Problem bad(std::string field, std::string value) {
    return {Kind::bad_value, std::move(field), std::move(value)};
  }
};

struct Proposal {
  std::string source;
  std::string new_name;  // components joined by "/"; empty with a problem
  std::string target;    // the full new path; the source with a problem
  std::optional<Problem> problem;
  bool changed = false;  // target and source differ, component by component
};

// One proposal per item, in the items' order.
std::vector<Proposal> propose_fields(std::vector<Item> items, const template_::Template& rule,
                                     const ProposeOptions& options);

// ---- helpers of the proposal steps ---------------------------------------------------

// One component replaces the source's file name; more go below the destination, else
// below the source's folder.
std::string target_path(std::string_view source, const std::vector<std::string>& components,
                        const std::optional<std::string>& destination);

// The collision key: the path's text with "\" as "/", lower-cased.
std::string name_key(std::string_view path);

struct StemExt {
  std::string stem;
  std::optional<std::string> ext;
};
// Splits at the known extension when the name ends with it, else at a last "." followed
// by 1 to 8 ASCII letters and digits, not all digits. None when the stem comes out empty.
std::optional<StemExt> split_ext(std::string_view name, const std::optional<std::string>& known);

// stem + suffix + "." + ext within 255 bytes, the stem cut on a character boundary.
std::string fit_name(std::string_view stem, std::string_view suffix,
                     const std::optional<std::string>& ext);

struct MadeName {
  std::vector<std::string> components;  // the last one holds the extension
  std::optional<std::string> ext;
};
// The safe components of a rendered name; none when nothing usable remains.
std::optional<MadeName> split_name(std::string_view rendered,
                                   const std::optional<std::string>& known);

// Natural order of two names: digit runs compare as numbers. Negative, zero or positive.
int natural_compare(std::string_view a, std::string_view b);

// Reads the rule's work fields back from an existing file name (without its extension)
// into `fields`. Answers whether a reading matched.
bool read_back(const template_::Template& rule, Fields& fields, std::string_view file_name);

// ---- the rename preview's use --------------------------------------------------------

// Per file path (or file name), field name -> text, as the AI naming command answers.
using AiValues = std::map<std::string, std::map<std::string, std::string>>;

// "ai:<name>" for every value; the plain name too where the file has no value for it.
void merge_ai_values(Fields& fields, const std::map<std::string, std::string>& values);

// Reads each path's fields (the rule's fields, `utc_offset` seconds), merges its AI
// values (found by path, else by file name) and proposes, numbering from 1 in place.
std::vector<Proposal> propose_with(const template_::Template& rule,
                                   const std::vector<std::string>& paths, const AiValues& ai,
                                   std::int32_t utc_offset);

// A rename for each changed proposal that stays in its folder, a move for one that
// leaves it; proposals with a problem give none.
std::vector<zelto_fsops::Op> to_move_ops(const std::vector<Proposal>& proposals);

}  // namespace zelto_rename::propose
