/*
 * Turns a pick into and out of its stored record form and makes the text key for a video. Reading
 * accepts an object, or an array holding the subtitle and then the time.
 */
#include "zelto_desktop_lib/subtitle/pick.hpp"

#include <zelto_base/path_text.hpp>

#include <string>

namespace zelto_desktop_lib::subtitle {

namespace record = zelto_base::record;

namespace {

const record::Description<Pick>& pick() {
  static const record::Description<Pick> d{
      "Pick", {record::req("subtitle", &Pick::subtitle), record::req("at", &Pick::at)}};
  return d;
}

}  // namespace

std::string video_key(const zelto_fsops::Path& video) {
  return zelto_base::path_text::lossy(video.native());
}

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Pick& out) {
  // A Pick may also be written as its two members in order.
  if (n.kind == zelto_base::json::Kind::array) {
    if (n.items.size() != 2) {
      // One item reports "invalid length 1, expected struct Pick with 2 elements"; three items
      // report "fewer elements in array".
      const std::string expected =
          n.items.size() < 2 ? "struct Pick with 2 elements" : "fewer elements in array";
      return std::unexpected(zelto_base::record::ReadError{
          "invalid length " + std::to_string(n.items.size()) + ", expected " + expected, n.end});
    }
    // The members are read straight into out, so a failure on the second leaves the first already
    // set.
    if (auto r = zelto_base::record::read_value(n.items[0], out.subtitle); !r) return r;
    return zelto_base::record::read_value(n.items[1], out.at);
  }
  return pick().read(n, out);
}

void to_json(zelto_base::record::Json& j, const Pick& p) {
  pick().write(j, p);
}

}  // namespace zelto_desktop_lib::subtitle
