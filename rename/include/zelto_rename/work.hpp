// Work-document fields: the fields of the work-folder presets, their value shapes, the
// version rule and the ISO 19650 defaults.
#pragma once

#include "zelto_rename/fields.hpp"

#include <array>
#include <string_view>

namespace zelto_rename::work {

inline constexpr std::array<std::string_view, 3> kStatuses = {"DRAFT", "REVIEW", "FINAL"};

inline constexpr std::array<std::string_view, 33> kDoctypes = {
    "Minutes", "Memo",    "Report", "Proposal", "Quote",  "Invoice", "Receipt", "Contract", "Spec",
    "Manual",  "Plan",    "Agenda", "Letter",   "Notes",  "Resume",  "Form",    "Schedule", "Calc",
    "Survey",  "Drawing", "Model",  "Doc",      "Sheet",  "Slides",  "PDF",     "Text",     "Mail",
    "Image",   "Video",   "Audio",  "Archive",  "Folder", "File"};

// ISO 19650 document type codes.
inline constexpr std::array<std::string_view, 14> kTypeCodes = {
    "ZZ", "XX", "M3", "DR", "DO", "CP", "SU", "CA", "SH", "PP", "CO", "SP", "RP", "MI"};

// Whether the name is one of the work fields (exact, case-sensitive).
bool is_work_field(std::string_view name);

// Sets "ver", "ver_minor" and "ver_tag" from "major[.minor]"; sets nothing when the major
// part is not a 32-bit decimal number.
void version_fields(Fields& fields, std::string_view version);

// Whether `value` has the shape of a value of `field`; fields without a shape always fit.
bool value_fits(std::string_view field, std::string_view value);

// The first word of `candidate` (cut at white space, "_" or "-") as "iso_project" in upper
// case when it is 2 to 6 ASCII letters and digits, with the ISO defaults of volume
// ("ZZ"), level ("XX") and role ("Z"). Answers whether it was set.
bool set_iso_project(Fields& fields, std::string_view candidate);

// The originator code of ISO names: the initials when they are 2 to 6 upper-case ASCII
// letters and digits, else "XXX".
std::string_view iso_originator(std::string_view initials);

}  // namespace zelto_rename::work
