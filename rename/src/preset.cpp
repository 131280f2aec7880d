/*
 * Holds built-in naming rules as template text: a table of named rules for work files and one
 * default rule per category. Lookups go by id in work_preset and by category in default_rule. Both
 * return nullopt for a name they do not know, and neither parses the template it hands back.
 */
#include "zelto_rename/preset.hpp"

namespace zelto_rename::preset {

// The "iso-date" rule has the same text as the "work" rule in default_rule, but they are separate
// copies: editing one leaves the other as it was.
const std::array<WorkPreset, 7> kWorkPresets{{
    {"iso-date", "{date:yyyyMMdd}_{project?}_{subject?}_v{ver:2}_{status?}.{ext}",
     "20160104_ProjectA_MeetingNotes_v02.docx",
     "Harvard Medical School Data Management; Carnegie Mellon University Libraries; The Turing "
     "Way; U.S. National Archives Records Express (2017): YYYY-MM-DD or YYYYMMDD; University of "
     "Cambridge"},
    {"version-status", "{subject?} v{ver}.{ver_minor} {status?}.{ext}",
     "Team Meeting Minutes v2.0 FINAL.docx",
     "University of Sussex; University of Edinburgh records management (file naming rule 12)"},
    {"client-first", "{client?} - {project?} - {subject?} {ver_tag?} {status?}.{ext}",
     "Acme - catalog redesign - spec.docx", "ZURB: think top-down from client to project to phase"},
    {"doctype-first", "{doctype}_{topic?}_v{ver:2}_{status?}_{date:yyyy-MM-dd}.{ext}",
     "Memo_BudgetReview_v01_2024-03-15.docx",
     "Toronto Metropolitan University records management tips"},
    {"iso19650",
     "{iso_project}-{iso_originator}-{iso_volume}-{iso_level}-{type_code}-{iso_role}-{number|seq:"
     "4}.{ext}",
     "2021-SYM-Z2-03-DR-S-0001.pdf",
     "ISO 19650 / BS 1192 (construction, BIM): Project-Originator-Volume-Level-Type-Role-Number; "
     "status and revision are kept out of the name"},
    {"johnny-decimal", "{jd_ac}.{jd_id|seq:2} {subject?} {ver_tag?} {status?}.{ext}",
     "15.22 Travel insurance.pdf",
     "Johnny.Decimal (johnnydecimal.com): areas and categories numbered AC.ID Name"},
    {"initials", "{subject?}_v{ver:2}_{status?}_{date:yyyyMMdd}_{initials?}.{ext}",
     "data_v01_20230816_SJ.docx",
     "University of Cambridge research data guide; Harvard Medical School (initials)"},
}};

// The match is exact, case included. The view points into the constant table, so it stays valid
// while the program runs.
std::optional<std::string_view> work_preset(std::string_view id) {
  for (const auto& p : kWorkPresets) {
    if (p.id == id) return p.rule;
  }
  return std::nullopt;
}

std::optional<std::string> default_rule(std::string_view category) {
  std::string rule;
  if (category == "photo") {
    rule = "{taken:yyyy-MM-dd}_{place?}_{seq:4}.{ext}";
  } else if (category == "movie") {
    rule = "{title} ({year})/{title} ({year}) [{res}].{ext}";
  } else if (category == "music") {
    rule = "{artist}/{album}/{track:2} {song}.{ext}";
  } else if (category == "work") {
    rule = "{date:yyyyMMdd}_{project?}_{subject?}_v{ver:2}_{status?}.{ext}";
  } else {
    return std::nullopt;
  }
  constexpr std::string_view kRes = "[{res}]";
  // Makes the bracketed part optional, so the movie rule's file name ends in "[{res?}].{ext}".
  // Rules without that text pass through unchanged.
  for (auto at = rule.find(kRes); at != std::string::npos; at = rule.find(kRes, at)) {
    rule.replace(at, kRes.size(), "[{res?}]");
    // The replacement is 8 characters long, so the next search starts right behind it.
    at += 8;
  }
  return rule;
}

}  // namespace zelto_rename::preset
