/*
 * Turns scheduled jobs into JSON and back. Reading goes through record descriptions that check
 * each member, and paths pass through their own text form in both directions. Writing can fail,
 * because a path that isn't valid UTF-8 has no JSON form here.
 */
#include "zelto_desktop_lib/schedule/records.hpp"

namespace zelto_desktop_lib::schedule {

namespace record = zelto_base::record;
using record::Fields;
using record::Json;
using zelto_base::json::Node;

// Fixed lengths in seconds, not calendar steps: a month is 30 days, 30 × 86,400 = 2,592,000. A
// value outside the enum falls back to a day.
std::uint64_t period_seconds(Every e) {
  switch (e) {
    case Every::Daily:
      return 86400;
    case Every::Weekly:
      return 604800;
    case Every::Monthly:
      return 2592000;
  }
  return 86400;
}

record::Result read_record(const Node& n, Every& out) {
  return record::read_enum(n, out, kEvery, "Every");
}

namespace {

const record::Description<LastRun>& last_run() {
  // Built once and shared by reading and writing, so both use the same member names.
  static const record::Description<LastRun> d{
      "LastRun",
      {record::req("at", &LastRun::at), record::req("done", &LastRun::done),
       record::opt("plan_id", &LastRun::plan_id), record::opt("error", &LastRun::error)}};
  return d;
}

}  // namespace

record::Result read_record(const Node& n, LastRun& out) {
  return last_run().read(n, out);
}

record::Result read_record(const Node& n, Job& out) {
  // Paths are read into temporaries, and the job's own paths are assigned only after the whole
  // record was read without error.
  zelto_fsops::PathText root;
  std::optional<zelto_fsops::PathText> target;
  std::optional<zelto_fsops::PathText> library;
  // night_only is not declared: it is skipped like any member the record does not know.
  auto r = Fields("Job")
               .req("id", out.id)
               .req("preset", out.preset)
               .req("root", root)
               .req("every", out.every)
               .req("idle_days", out.idle_days)
               .req("min_bytes", out.min_bytes)
               .opt("target", target)
               .opt("library", library)
               .def("images_only", out.images_only, false)
               .req("lang", out.lang)
               .req("next_at", out.next_at)
               .opt("last", out.last)
               .opt("postponed", out.postponed)
               .read(n);
  if (!r) return r;
  out.root = std::move(root.bytes);
  // Cleared first, so a job object used before doesn't keep a folder that this record lacks.
  out.target.reset();
  out.library.reset();
  if (target) out.target = std::move(target->bytes);
  if (library) out.library = std::move(library->bytes);
  // Set to a fixed value although write_json writes the member; after reading, it says nothing
  // about the job until it is worked out again.
  out.night_only = false;
  return {};
}

void to_json(Json& j, const Every& e) {
  j = std::string(record::enum_name(e, kEvery));
}

void to_json(Json& j, const LastRun& r) {
  last_run().write(j, r);
}

namespace {

std::expected<Json, std::string> opt_path(const std::optional<zelto_fsops::Path>& p) {
  // A missing folder is written as null rather than left out, so the member is present in each
  // written job.
  if (!p) return Json(nullptr);
  return zelto_fsops::path_json(*p);
}

}  // namespace

std::expected<Json, std::string> write_json(const Job& job) {
  auto root = zelto_fsops::path_json(job.root);
  auto target = opt_path(job.target);
  auto library = opt_path(job.library);
  // One bad path refuses the whole job, so a job is not stored with a folder missing.
  if (!root || !target || !library)
    return std::unexpected(std::string(zelto_fsops::kInvalidUtf8Path));
  Json j;
  j["id"] = job.id;
  j["preset"] = job.preset;
  j["root"] = std::move(*root);
  j["every"] = job.every;
  j["idle_days"] = job.idle_days;
  j["min_bytes"] = job.min_bytes;
  j["target"] = std::move(*target);
  j["library"] = std::move(*library);
  j["images_only"] = job.images_only;
  j["lang"] = job.lang;
  j["next_at"] = job.next_at;
  j["last"] = record::opt_json(job.last);
  j["night_only"] = job.night_only;
  j["postponed"] = record::opt_json(job.postponed);
  return j;
}

std::expected<Json, std::string> write_json(const std::vector<Job>& jobs) {
  Json list = Json::array();
  for (const auto& job : jobs) {
    auto j = write_json(job);
    // The first job that can't be written fails the whole list, which keeps a shortened list from
    // being taken for the full one.
    if (!j) return j;
    list.push_back(std::move(*j));
  }
  return list;
}

}  // namespace zelto_desktop_lib::schedule
