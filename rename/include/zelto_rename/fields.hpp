// The naming fields of one file, and the calendar value read from metadata and names.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_rename {

// A calendar date and time; a parsed value always lies in 0001-01-01 .. 9999-12-31 and
// names a day that exists.
struct DateTime {
  std::int32_t year = 1;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;

  friend bool operator==(const DateTime&, const DateTime&) = default;

  // Digit groups in order year (4 digits), month, day, hour, minute, second (2 digits
  // each); at least three groups; any other characters separate them.
  static std::optional<DateTime> parse(std::string_view text);

  // Seconds since 1970 (proleptic Gregorian), clamped into the years 1 to 9999.
  static DateTime from_unix(std::int64_t seconds);
  std::int64_t to_unix() const;

  // "YYYY-MM-DDTHH:MM:SS".
  std::string text() const;
};

bool is_leap_year(std::int64_t year);
std::uint8_t days_in_month(std::int64_t year, std::uint8_t month);

// Field name -> value, ordered by the names' bytes. Every stored value is trimmed and not
// empty.
class Fields {
 public:
  // Trims the value (Unicode White_Space); an empty result removes the field.
  void set(std::string_view name, std::string_view value);
  void set_date(std::string_view name, const DateTime& value);
  std::optional<std::string> remove(std::string_view name);

  const std::string* get(std::string_view name) const;
  bool has(std::string_view name) const { return get(name) != nullptr; }
  const std::map<std::string, std::string, std::less<>>& all() const { return values_; }

  friend bool operator==(const Fields&, const Fields&) = default;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace zelto_rename
