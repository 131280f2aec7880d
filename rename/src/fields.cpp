/*
 * Holds the calendar arithmetic and the store of field values. Times become dates, and back,
 * through a count of days since 1970, with no time zone involved. Dates enter the store as the
 * text that DateTime::text writes and DateTime::parse can read again. Stored values are trimmed
 * and never empty, so a field that is present has something to show.
 */
#include "zelto_rename/fields.hpp"

#include "text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <vector>

namespace zelto_rename {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kFirstSecond = -62135596800;  // 0001-01-01T00:00:00
constexpr std::int64_t kLastSecond = 253402300799;   // 9999-12-31T23:59:59

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // March is month 0 here. The formula gives the days before a month: for April, (153 * 1 + 2) / 5
  // = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  // Division truncates toward zero, so negative day counts are moved down first to land in the
  // right 400-year era of 146097 days.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The terms take out leap days before dividing. On the era's last day, 146096, they give (146096
  // - 100 + 4 - 1) / 365 = 399; without the last term it would be year 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// What separates the groups is not looked at, and reading stops after `most` groups, so a fraction
// or zone after the seconds is ignored.
std::vector<std::string_view> digit_groups(std::string_view s, std::size_t most) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size() && out.size() < most) {
    while (i < s.size() && !text::is_ascii_digit(static_cast<unsigned char>(s[i]))) ++i;
    const std::size_t start = i;
    while (i < s.size() && text::is_ascii_digit(static_cast<unsigned char>(s[i]))) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Does not check for overflow; parse calls it after limiting groups to four digits.
unsigned number(std::string_view digits) {
  unsigned n = 0;
  for (char c : digits) n = n * 10 + static_cast<unsigned>(c - '0');
  return n;
}

}  // namespace

bool is_leap_year(std::int64_t year) {
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

std::uint8_t days_in_month(std::int64_t year, std::uint8_t month) {
  constexpr std::array<std::uint8_t, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && is_leap_year(year)) return 29;
  return kDays[month - 1];
}

// Needs at least year, month and day; missing time parts are 0. "2024:05:01 10:20" gives 10:20:00,
// while "20240501" (one group) and "2024-5-1" (short groups) are refused.
std::optional<DateTime> DateTime::parse(std::string_view s) {
  const auto groups = digit_groups(s, 6);
  if (groups.size() < 3) return std::nullopt;
  if (groups[0].size() != 4) return std::nullopt;
  for (std::size_t i = 1; i < groups.size(); ++i) {
    if (groups[i].size() != 2) return std::nullopt;
  }
  std::array<unsigned, 6> v{0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < groups.size(); ++i) v[i] = number(groups[i]);
  DateTime d{static_cast<std::int32_t>(v[0]), static_cast<std::uint8_t>(v[1]),
             static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[3]),
             static_cast<std::uint8_t>(v[4]), static_cast<std::uint8_t>(v[5])};
  if (d.year < 1 || d.month < 1 || d.month > 12) return std::nullopt;
  // The month is checked first; the day limit then depends on the year, so 29 February passes in
  // 2024 but not in 2023.
  if (d.day < 1 || d.day > days_in_month(d.year, d.month)) return std::nullopt;
  if (d.hour > 23 || d.minute > 59 || d.second > 59) return std::nullopt;
  return d;
}

DateTime DateTime::from_unix(std::int64_t seconds) {
  // Keeps the year within 1 to 9999, which text() writes in four digits and parse accepts.
  seconds = std::clamp(seconds, kFirstSecond, kLastSecond);
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t rest = seconds % kSecondsPerDay;
  // Times before 1970 leave a negative remainder: -1 becomes day -1 with 86399 seconds, that is
  // 1969-12-31T23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  std::int64_t y = 0;
  unsigned m = 0;
  unsigned d = 0;
  civil_from_days(days, y, m, d);
  return DateTime{static_cast<std::int32_t>(y),
                  static_cast<std::uint8_t>(m),
                  static_cast<std::uint8_t>(d),
                  static_cast<std::uint8_t>(rest / 3600),
                  static_cast<std::uint8_t>(rest / 60 % 60),
                  static_cast<std::uint8_t>(rest % 60)};
}

std::int64_t DateTime::to_unix() const {
  return days_from_civil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

std::string DateTime::text() const {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

void Fields::set(std::string_view name, std::string_view value) {
  const auto trimmed = text::trim(value);
  if (trimmed.empty()) {
    remove(name);
    return;
  }
  auto it = values_.find(name);
  if (it == values_.end()) {
    values_.emplace(std::string(name), std::string(trimmed));
  } else {
    it->second = std::string(trimmed);
  }
}

void Fields::set_date(std::string_view name, const DateTime& value) {
  set(name, value.text());
}

std::optional<std::string> Fields::remove(std::string_view name) {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  std::string v = std::move(it->second);
  values_.erase(it);
  return v;
}

// Null when the field is absent. The pointer refers into the store, so do not keep it across a
// change to that field.
const std::string* Fields::get(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

}  // namespace zelto_rename
