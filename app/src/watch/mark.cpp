#include "zelto_desktop_lib/watch/mark.hpp"

namespace zelto_desktop_lib::watch {

namespace record = zelto_base::record;

namespace {

const record::Description<Mark>& mark() {
  static const record::Description<Mark> d{
      "Mark", {record::req("key", &Mark::key), record::req("tree", &Mark::tree)}};
  return d;
}

}  // namespace

record::Result read_record(const zelto_base::json::Node& n, Mark& out) {
  return mark().read(n, out);
}

void to_json(record::Json& j, const Mark& m) {
  mark().write(j, m);
}

}  // namespace zelto_desktop_lib::watch
