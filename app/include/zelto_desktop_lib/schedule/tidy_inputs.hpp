// The `input` arguments of schedule_save and preset_run. Only read; the command bodies turn
// `min_gb` into bytes and bound `idle_days`.
#pragma once

#include "zelto_desktop_lib/schedule/records.hpp"

#include <zelto_base/record.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace zelto_desktop_lib {

struct ScheduleInput {
  std::string preset;
  schedule::Every every = schedule::Every::Daily;
  std::uint32_t idle_days = 0;
  double min_gb = 0;  // GiB, fractions allowed
  std::optional<std::string> library;
  bool images_only = false;
  std::optional<std::string> target;
};

struct PresetInput {
  std::string id;
  bool judge = false;  // ask the judging model about each candidate folder
  std::uint32_t idle_days = 0;
  double min_gb = 0;
  std::optional<std::string> library;
  bool images_only = false;
  std::optional<std::string> target;
};

// GiB as bytes: limited to 0 .. 100000 GiB, cut to a whole number; not a number gives 0.
std::uint64_t gib_to_bytes(double gib);

zelto_base::record::Result read_record(const zelto_base::json::Node& n, ScheduleInput& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, PresetInput& out);

// For zelto-invoke --decode: what was read, in declaration order.
void to_json(zelto_base::record::Json& j, const ScheduleInput& in);
void to_json(zelto_base::record::Json& j, const PresetInput& in);

}  // namespace zelto_desktop_lib
