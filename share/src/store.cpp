// The offline board's file: its records and their text.
#include "zelto_share/local.hpp"

namespace zelto_share::api::local {

namespace record = zelto_base::record;
using record::def;
using record::Description;
using record::Json;
using record::req;
using zelto_base::json::Node;

namespace {

const Description<Stored>& stored_record() {
  // Built once on first use and shared by reading and writing. "reports" has a default, so a
  // record without that key loads with an empty list.
  static const Description<Stored> d{
      "Stored",
      {req("post", &Stored::post), req("delete_token", &Stored::delete_token),
       def("reports", &Stored::reports, std::vector<std::string>{})}};
  return d;
}

// Both keys are required: a file without "format" or "posts" fails to decode, and load() reports
// that as an error.
const Description<Store>& store_record() {
  static const Description<Store> d{"Store",
                                    {req("format", &Store::format), req("posts", &Store::posts)}};
  return d;
}

}  // namespace

// The conversion to Json runs to_json() for the Store, which reaches the Stored overload for each
// post, so delete tokens and reports are part of the text.
std::string encode(const Store& store) {
  return record::pretty(Json(store));
}

record::Result read_record(const Node& n, Stored& out) {
  return stored_record().read(n, out);
}

record::Result read_record(const Node& n, Store& out) {
  return store_record().read(n, out);
}

void to_json(Json& j, const Stored& s) {
  stored_record().write(j, s);
}

void to_json(Json& j, const Store& s) {
  store_record().write(j, s);
}

}  // namespace zelto_share::api::local
