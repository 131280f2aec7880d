// Reading work facts out of a document's name: "20160104_ProjectA_MeetingNotes_v02",
// "Team Meeting Minutes v2.0 FINAL", "Acme - catalog redesign - spec", "15.22 Travel
// insurance", "2021-SYM-Z2-03-DR-S-0001".
//
// The stem is read in this order:
//  1. a leading Johnny.Decimal number "AC.ID" gives jd, jd_ac and jd_id;
//  2. a name of seven or more "-"-joined upper-case codes is an ISO 19650 name: its first
//     code is the project candidate, its fifth the type code when it is a known one;
//  3. otherwise the name is cut into groups at " - " (else at "_"); a group, or a word at
//     either end of a group, that is a version ("v2.0", "ver3", "rev1"), a status
//     keyword, a date or a type code is taken out; so is a group that is only a document
//     type keyword;
//  4. of the groups left, a last one of 2 to 4 upper-case letters is the initials; the
//     rest are client, project and subject (" - " names: client - project - subject;
//     "_" names: project_subject; one group: subject), the topic being the subject;
//  5. the document type is the first keyword (English words, camelCase split, or Korean
//     text anywhere) met in the name.
#pragma once

#include "zelto_rename/fields.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zelto_rename::work {

struct NameFacts {
  std::optional<std::string> project;
  std::optional<std::string> client;
  std::optional<std::string> subject;
  std::optional<std::string> version;  // "major[.minor]" for version_fields
  std::optional<std::string> status;   // DRAFT, REVIEW or FINAL
  std::optional<std::string> doctype;  // one of kDoctypes
  std::optional<std::string> type_code;
  std::optional<std::string> jd;  // "AC.ID"
  std::optional<std::string> iso_candidate;
  std::optional<std::string> initials;
  std::optional<DateTime> date;
};

NameFacts read_name(std::string_view stem);

// The document-type label of a file that names none: by its extension (lower case), else
// "Folder" or "File".
std::string_view doctype_of_file(std::string_view name, std::string_view ext, bool is_dir);

// Stores the facts as the work fields project, client, subject, topic, ver, ver_minor,
// ver_tag, status, doctype, type_code, jd, jd_ac, jd_id and iso_project (with its ISO
// defaults). The date and the initials are left to the caller.
void set_name_fields(Fields& fields, const NameFacts& facts);

}  // namespace zelto_rename::work
