/*
 * Reads the filters of a folder search from JSON and tolerates wrong types. FindDirs::parse asks
 * text and number for each key, and a value they cannot use leaves its field at the default, so
 * parsing has no error result.
 */
#include "zelto_ai/tools.hpp"

#include <zelto_base/text.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zelto_ai::tools {

namespace {

using nlohmann::json;

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

// A fraction of zero or more, cut toward zero, saturating; NaN and negatives are unusable.
std::optional<std::uint64_t> from_double(double v) {
  // Written as a negation so that NaN, for which the comparison is false, is caught too.
  if (!(v >= 0.0)) return std::nullopt;
  // This is 2^64, one past the largest value; casting it or anything above would be undefined.
  if (v >= 18446744073709551616.0) return kMax64;
  return static_cast<std::uint64_t>(v);
}

std::optional<std::uint64_t> from_text(std::string_view raw) {
  std::string_view t = zelto_base::text::trim_white_space(raw);
  // from_chars accepts no leading plus sign.
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // A well-formed text out of range reads as infinity or zero, as strtod gives it.
  if (ec == std::errc::result_out_of_range && end == t.data() + t.size()) {
    // from_chars leaves v unchanged when out of range. strtod gives infinity for "1e999", which
    // becomes kMax64, and zero for "1e-999".
    v = std::strtod(std::string(t).c_str(), nullptr);
    return from_double(v);
  }
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return from_double(v);
}

std::optional<std::uint64_t> number(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end()) return std::nullopt;
  const json& v = *it;
  // Must come before the integer test, which is also true for unsigned numbers and would read
  // those above the int64 range as negative.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    return i < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(i));
  }
  if (v.is_number_float()) return from_double(v.get<double>());
  if (v.is_string()) return from_text(v.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::string> text(const json& args, const char* key, bool lower) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  std::string t(zelto_base::text::trim_white_space(it->get_ref<const std::string&>()));
  if (t.empty()) return std::nullopt;
  if (lower) {
    for (char& c : t) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return t;
}

}  // namespace

FindDirs FindDirs::parse(const json& args) {
  FindDirs f;
  if (!args.is_object()) return f;
  f.category = text(args, "category", true);
  f.name_contains = text(args, "name_contains", false);
  f.min_bytes = number(args, "min_bytes");
  if (auto days = number(args, "older_than_days")) {
    f.older_than_days = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(*days, std::numeric_limits<std::uint32_t>::max()));
  }
  if (auto limit = number(args, "limit")) {
    // 0 becomes 1 and 500 becomes 50; a negative limit counts as no number and keeps the default.
    f.limit = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*limit, 1, 50));
  }
  return f;
}

}  // namespace zelto_ai::tools
