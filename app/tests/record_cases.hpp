// Shared by the record tests: decode a text and write the record again.
#pragma once

#include <zelto_base/record.hpp>

#include <string>

namespace record_cases {

struct Case {
  std::string in;
  std::string out;  // the compact re-encoding, or the reader's (or writer's) error text
};

template <class T>
std::string reencode(const std::string& text) {
  auto value = zelto_base::record::decode<T>(text);
  if (!value) return value.error();
  if constexpr (requires { write_json(*value); }) {
    auto j = write_json(*value);
    if (!j) return j.error();
    return zelto_base::record::compact(*j);
  } else {
    zelto_base::record::Json j = *value;
    return zelto_base::record::compact(j);
  }
}

// Same, in the pretty form of the stores.
template <class T>
std::string repretty(const std::string& text) {
  auto value = zelto_base::record::decode<T>(text);
  if (!value) return value.error();
  if constexpr (requires { write_json(*value); }) {
    auto j = write_json(*value);
    if (!j) return j.error();
    return zelto_base::record::pretty(*j);
  } else {
    zelto_base::record::Json j = *value;
    return zelto_base::record::pretty(j);
  }
}

}  // namespace record_cases

#define EXPECT_CASES(T, cases) \
  for (const auto& c : cases) EXPECT_EQ(record_cases::reencode<T>(c.in), c.out) << c.in
