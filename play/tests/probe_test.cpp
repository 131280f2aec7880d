/*
 * Pins the exact JSON text of a probe record: key order, empty lists as [], a missing width or
 * height as null, and a missing record as a bare null.
 */
#include "zelto_play/probe.hpp"

#include <gtest/gtest.h>

namespace {

using zelto_base::record::compact;
using zelto_base::record::Json;
using zelto_base::record::opt_json;
using zelto_play::probe::Probe;

TEST(ProbeRecord, Written) {
  EXPECT_EQ(
      compact(Json(Probe{"matroska", {"h264"}, {"aac", "opus"}, 1920, 1080})),
      R"({"container":"matroska","video":["h264"],"audio":["aac","opus"],"width":1920,"height":1080})");
  EXPECT_EQ(compact(Json(Probe{"mp4", {}, {}, std::nullopt, std::nullopt})),
            R"({"container":"mp4","video":[],"audio":[],"width":null,"height":null})");
  EXPECT_EQ(compact(opt_json(std::optional<Probe>{})), "null");
}

}  // namespace
