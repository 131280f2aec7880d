/*
 * Pins the path from raw value to name text: dates come from loose text or Unix seconds, Fields
 * trims and stores strings, and format_value applies one template piece. Dates travel between
 * these steps as "2024-03-05T14:07:09" text, so what DateTime writes must also be readable by its
 * parser.
 */
#include "zelto_rename/fields.hpp"
#include "zelto_rename/format.hpp"

#include <gtest/gtest.h>

namespace zelto_rename {
namespace {

std::string parsed(std::string_view s) {
  auto d = DateTime::parse(s);
  return d ? d->text() : "none";
}

// The year needs exactly four digits and the other groups two; text around them is skipped and a
// missing time counts as zero. "20240305" fails as one eight-digit group. Ranges follow the
// calendar: 2000 has a 29 February, 1900 does not.
TEST(DateTimeParse, DigitGroupsInOrder) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"2024-03-05", "2024-03-05T00:00:00"},
      {"2024.03.05 14:07", "2024-03-05T14:07:00"},
      {"IMG_2024_03_05 14-07-09", "2024-03-05T14:07:09"},
      {"2024-03-05T14:07:09.123Z", "2024-03-05T14:07:09"},  // the seventh group is not read
      {"2024-02-29", "2024-02-29T00:00:00"},
      {"2000-02-29", "2000-02-29T00:00:00"},
      {"0001-01-01", "0001-01-01T00:00:00"},
      {"IMG_2024_03_05_140709", "none"},  // a six-digit group
      {"20240305", "none"},
      {"2024-3-5", "none"},
      {"24-03-05", "none"},
      {"2024-03", "none"},
      {"2023-02-29", "none"},
      {"1900-02-29", "none"},
      {"2024-04-31", "none"},
      {"0000-01-01", "none"},
      {"2024-13-01", "none"},
      {"2024-01-01 24:00", "none"},
      {"2024-01-01 23:60", "none"},
      {"soon", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.in), c.out) << c.in;
}

TEST(DateTimeFromUnix, ClampsIntoTheYearsOneToNineThousand) {
  EXPECT_EQ(DateTime::from_unix(1120914000).text(), "2005-07-09T13:00:00");
  // Seconds before 1970 must round down to the previous day, not towards zero.
  EXPECT_EQ(DateTime::from_unix(-1).text(), "1969-12-31T23:59:59");
  EXPECT_EQ(DateTime::from_unix(INT64_MIN).text(), "0001-01-01T00:00:00");
  EXPECT_EQ(DateTime::from_unix(INT64_MAX).text(), "9999-12-31T23:59:59");
  // A clamped value still reads back, so a formatter never rejects the file's own date.
  EXPECT_TRUE(DateTime::parse(DateTime::from_unix(INT64_MIN).text()));
  const auto d = DateTime::from_unix(1451901600);
  EXPECT_EQ(d.to_unix(), 1451901600);
}

TEST(FieldsSet, TrimsAndRemovesEmptyValues) {
  Fields f;
  f.set("a", " x ");
  EXPECT_EQ(*f.get("a"), "x");
  // The ideographic space counts as blank, so this set trims to nothing and removes the earlier
  // "x" instead of storing an empty string.
  f.set("a", "\u3000 ");
  EXPECT_FALSE(f.has("a"));
  f.set("b", "1");
  // Removing hands back the old value; a second removal finds none.
  EXPECT_EQ(f.remove("b"), "1");
  EXPECT_EQ(f.remove("b"), std::nullopt);
  f.set_date("d", DateTime{2024, 3, 5, 14, 7, 9});
  EXPECT_EQ(*f.get("d"), "2024-03-05T14:07:09");
}

// Formats only the first piece of the first slot, so the rule must begin with a slot. The result
// tells three outcomes apart: text, "nothing" when no text is left, and "bad field=value" when the
// value is refused.
std::string formatted(const char* rule_piece, std::string_view raw) {
  auto t = template_::Template::parse(rule_piece);
  EXPECT_TRUE(t) << rule_piece;
  const auto& piece = std::get<template_::Slot>(t->parts[0]).pieces[0];
  auto r = format_value(piece, raw);
  if (!r) return "bad " + r.error().field + "=" + r.error().value;
  return r->value_or("nothing");
}

// A width pads but does not cut, and it uses the leading digits alone: " 12a" becomes "012", while
// "abc" has none and passes unchanged. Colons in a date pattern come out as hyphens. Without a
// pattern, modified still demands a date, whereas title accepts the same text.
TEST(FormatValue, WidthsDatesAndCleanUp) {
  struct Case {
    const char* piece;
    const char* raw;
    const char* out;
  };
  const Case cases[] = {
      {"{n:3}", "5", "005"},
      {"{n:3}", "1234", "1234"},
      {"{n:3}", " 12a", "012"},
      {"{n:3}", "abc", "abc"},
      {"{n:2}", "7화", "07"},
      {"{d:yy}", "2005-01-01", "05"},
      {"{d:yyyy}", "0987-01-01", "0987"},
      {"{d:yyyy-MM-dd HH:mm:ss}", "2024-03-05T14:07:09", "2024-03-05 14-07-09"},
      {"{date}", "2024-03-05T14:07:09", "2024-03-05"},
      {"{modified}", "not a date", "bad modified=not a date"},
      {"{d:yyyy}", "soon", "bad d=soon"},
      {"{title}", "not a date", "not a date"},
      {"{title}", "a/b: c?", "a-b - c"},
      {"{title}", "**", "nothing"},
      {"{title}", " \t ", "nothing"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatted(c.piece, c.raw), c.out) << c.piece << c.raw;
}

}  // namespace
}  // namespace zelto_rename
