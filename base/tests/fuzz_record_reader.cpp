// libFuzzer target: the JSON parser and the record reader must refuse any input with an
// error, never crash, hang or read out of bounds.
#include "zelto_base/record.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fuzz {
using zelto_base::record::Fields;
using zelto_base::record::Result;

struct Leaf {
  std::string name;
  std::optional<std::uint16_t> port;
  std::vector<double> values;
};
inline Result read_record(const zelto_base::json::Node& n, Leaf& r) {
  return Fields("Leaf")
      .req("name", r.name)
      .opt("port", r.port)
      .def("values", r.values, std::vector<double>{})
      .read(n);
}
struct Root {
  std::uint32_t count = 0;
  bool on = false;
  std::vector<Leaf> leaves;
  std::map<std::string, std::int64_t> map;
};
inline Result read_record(const zelto_base::json::Node& n, Root& r) {
  return Fields("Root")
      .req("count", r.count)
      .def("on", r.on, false)
      .def("leaves", r.leaves, std::vector<Leaf>{})
      .def("map", r.map, std::map<std::string, std::int64_t>{})
      .read(n);
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = zelto_base::record::decode<fuzz::Root>(text);
  if (r) {
    zelto_base::record::Json j;
    j["count"] = r->count;
    (void)zelto_base::record::compact(j);
  }
  return 0;
}
