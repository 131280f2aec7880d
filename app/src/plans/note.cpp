#include "zelto_desktop_lib/plans/note.hpp"

namespace zelto_desktop_lib::plans {

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Note& out) {
  return zelto_base::record::Fields("Note")
      .req("source", out.source)
      .opt("client", out.client)
      .def("summary", out.summary, std::string{})
      .read(n);
}

void to_json(zelto_base::record::Json& j, const Note& note) {
  j = zelto_base::record::Json::object();
  j["source"] = note.source;
  j["client"] = zelto_base::record::opt_json(note.client);
  j["summary"] = note.summary;
}

}  // namespace zelto_desktop_lib::plans
