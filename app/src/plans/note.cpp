/*
 * Reads and writes a plan's note through one shared description of its fields, so the two
 * directions cannot drift apart.
 */
#include "zelto_desktop_lib/plans/note.hpp"

namespace zelto_desktop_lib::plans {

namespace record = zelto_base::record;

namespace {

// Built once, on first use. A new field of Note has to be added here to be both read and written.
const record::Description<Note>& note_record() {
  static const record::Description<Note> d{
      "Note",
      {record::req("source", &Note::source), record::opt("client", &Note::client),
       record::def("summary", &Note::summary, std::string{})}};
  return d;
}

}  // namespace

record::Result read_record(const zelto_base::json::Node& n, Note& out) {
  return note_record().read(n, out);
}

void to_json(record::Json& j, const Note& note) {
  note_record().write(j, note);
}

}  // namespace zelto_desktop_lib::plans
