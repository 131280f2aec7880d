/*
 * Pins the naming rules for work files: the shape each field's value must have, how version text
 * and project words become fields, and what a finished name gives back. Reading a name takes two
 * steps, read_name collecting facts from the stem and set_name_fields turning them into fields.
 * The whole-name table therefore also covers the version and project results tested separately
 * before it. The last test derives a document type from the file itself, without reading its name
 * for words.
 */
#include "zelto_rename/work.hpp"
#include "zelto_rename/work_name.hpp"

#include <gtest/gtest.h>

namespace zelto_rename::work {
namespace {

// Shapes are exact and case-sensitive: jd wants two digits on each side of the dot, ver stops at
// six digits, and ver_tag allows one minor part after a small "v". Initials may be Latin or Korean
// letters, but not digits. Title has no such demand and accepts even an empty value, unlike
// subject, topic and number.
TEST(ValueFits, ShapesOfTheWorkFields) {
  struct Case {
    const char* field;
    const char* value;
    bool fits;
  };
  const Case cases[] = {
      {"jd", "01.02", true},
      {"jd", "1.02", false},
      {"jd", "01.023", false},
      {"ver", "123456", true},
      {"ver", "1234567", false},
      {"number", "", false},
      {"jd_ac", "15", true},
      {"jd_id", "5", false},
      {"status", "FINAL", true},
      {"status", "final", false},
      {"doctype", "Minutes", true},
      {"doctype", "minutes", false},
      {"ver_tag", "v1", true},
      {"ver_tag", "v10.002", true},
      {"ver_tag", "v1.2.3", false},
      {"ver_tag", "v", false},
      {"ver_tag", "V1", false},
      {"subject", "Budget", true},
      {"subject", "Budget_", false},
      {"subject", " Budget", false},
      {"topic", "", false},
      {"topic", "·x", false},
      {"initials", "SJ", true},
      {"initials", "김철수", true},
      {"initials", "S1", false},
      {"initials", "ABCDE", false},
      {"iso_role", "S", true},
      {"iso_role", "s", false},
      {"type_code", "DR", true},
      {"type_code", "D", false},
      {"iso_level", "03", true},
      {"iso_volume", "Z2", true},
      {"iso_project", "A", false},
      {"iso_project", "PRJ01", true},
      {"iso_project", "prj01", false},
      {"title", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_fits(c.field, c.value), c.fits) << c.field << " " << c.value;
  }
}

// Leading zeros of the major number are dropped and the tag is built from the result, so "03"
// gives "3" and "v3". A minor of "0" is still a minor: "2.0" keeps it, while "03" sets no
// ver_minor at all.
TEST(VersionFields, MajorAndMinor) {
  Fields a;
  version_fields(a, "2.0");
  EXPECT_EQ(*a.get("ver"), "2");
  EXPECT_EQ(*a.get("ver_minor"), "0");
  EXPECT_EQ(*a.get("ver_tag"), "v2.0");
  Fields b;
  version_fields(b, "03");
  EXPECT_EQ(*b.get("ver"), "3");
  EXPECT_FALSE(b.has("ver_minor"));
  EXPECT_EQ(*b.get("ver_tag"), "v3");
  // Without a usable major number nothing may be set, not even the tag. The eleven-digit input
  // counts as unusable too.
  for (const char* none : {".5", "x", "99999999999", ""}) {
    Fields c;
    version_fields(c, none);
    EXPECT_TRUE(c.all().empty()) << none;
  }
}

// The word is cut at the underscore and upper-cased before use. Accepting it also fills volume,
// level and role with the defaults ZZ, XX and Z.
TEST(IsoProject, FirstWordWithTheDefaults) {
  Fields f;
  EXPECT_TRUE(set_iso_project(f, "prj01_site"));
  EXPECT_EQ(*f.get("iso_project"), "PRJ01");
  EXPECT_EQ(*f.get("iso_volume"), "ZZ");
  EXPECT_EQ(*f.get("iso_level"), "XX");
  EXPECT_EQ(*f.get("iso_role"), "Z");
  Fields g;
  EXPECT_FALSE(set_iso_project(g, "ProjectA"));
  EXPECT_FALSE(set_iso_project(g, "A"));
  EXPECT_FALSE(set_iso_project(g, "프로젝트"));
  // A refused word must leave the fields untouched, defaults included.
  EXPECT_TRUE(g.all().empty());
  EXPECT_EQ(iso_originator("SJ"), "SJ");
  // Korean initials are valid for the initials field but not as an originator, so they fall back
  // to "XXX" just as empty ones do.
  EXPECT_EQ(iso_originator("김철수"), "XXX");
  EXPECT_EQ(iso_originator(""), "XXX");
}

// The fields a name gives, as "key=value" lines in key order.
std::string fields_of(std::string_view stem) {
  Fields f;
  const auto facts = read_name(stem);
  set_name_fields(f, facts);
  // Initials and date are copied from the facts only when found, so an absent one leaves no key in
  // the output.
  if (facts.initials) f.set("initials", *facts.initials);
  if (facts.date) f.set_date("date", *facts.date);
  std::string out;
  for (const auto& [k, v] : f.all()) out += k + "=" + v + ";";
  return out;
}

// Eight joined digits count as a date here, although DateTime::parse refuses them. A project fills
// the iso fields only if its word qualifies: "Acme" does, "ProjectA" does not. Position matters
// for status: "FINAL" at the end sets it, but "Final Destination" stays a plain subject. Names
// made of separators alone give no fields.
TEST(ReadName, PresetExamplesGiveTheirFields) {
  struct Case {
    const char* stem;
    const char* fields;
  };
  const Case cases[] = {
      {"20160104_ProjectA_MeetingNotes_v02",
       "date=2016-01-04T00:00:00;doctype=Notes;project=ProjectA;subject=MeetingNotes;"
       "topic=MeetingNotes;ver=2;ver_tag=v2;"},
      {"Team Meeting Minutes v2.0 FINAL",
       "doctype=Minutes;status=FINAL;subject=Team Meeting Minutes;topic=Team Meeting Minutes;"
       "ver=2;ver_minor=0;ver_tag=v2.0;"},
      {"Acme - catalog redesign - spec",
       "client=Acme;doctype=Spec;project=catalog redesign;subject=spec;topic=spec;"},
      {"Acme_Spec",
       "doctype=Spec;iso_level=XX;iso_project=ACME;iso_role=Z;iso_volume=ZZ;"
       "project=Acme;subject=Spec;topic=Spec;"},
      {"Memo_BudgetReview_v01_2024-03-15",
       "date=2024-03-15T00:00:00;doctype=Memo;subject=BudgetReview;topic=BudgetReview;ver=1;"
       "ver_tag=v1;"},
      {"2021-SYM-Z2-03-DR-S-0001",
       "iso_level=XX;iso_project=2021;iso_role=Z;iso_volume=ZZ;type_code=DR;"},
      {"15.22 Travel insurance",
       "jd=15.22;jd_ac=15;jd_id=22;subject=Travel insurance;topic=Travel insurance;"},
      {"data_v01_20230816_SJ",
       "date=2023-08-16T00:00:00;initials=SJ;subject=data;topic=data;ver=1;ver_tag=v1;"},
      {"주간회의록_최종", "doctype=Minutes;status=FINAL;subject=주간회의록;topic=주간회의록;"},
      {"보고서_v1.2_최종",
       "doctype=Report;status=FINAL;subject=보고서;topic=보고서;ver=1;"
       "ver_minor=2;ver_tag=v1.2;"},
      {"Final Destination", "subject=Final Destination;topic=Final Destination;"},
      {"___", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fields_of(c.stem), c.fields) << c.stem;
}

// The folder flag gives "Folder" where there is no extension, and an unknown extension falls
// through to "File", so these inputs still get a type.
TEST(DoctypeOfFile, ByExtensionThenKind) {
  EXPECT_EQ(doctype_of_file("a.docx", "docx", false), "Doc");
  EXPECT_EQ(doctype_of_file("a.xlsx", "xlsx", false), "Sheet");
  EXPECT_EQ(doctype_of_file("a.pdf", "pdf", false), "PDF");
  EXPECT_EQ(doctype_of_file("a.jpg", "jpg", false), "Image");
  EXPECT_EQ(doctype_of_file("a.zip", "zip", false), "Archive");
  EXPECT_EQ(doctype_of_file("a", "", true), "Folder");
  EXPECT_EQ(doctype_of_file("a.xyz", "xyz", false), "File");
}

}  // namespace
}  // namespace zelto_rename::work
