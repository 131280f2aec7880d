/*
 * Keeps the job list as one JSON file in the data folder. load gives an empty list when the file
 * is missing or unreadable, and save makes up for that by moving an unreadable file aside before
 * it writes.
 */
#include "zelto_desktop_lib/schedule/store.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_scan/volumes.hpp>

#include <optional>

namespace zelto_desktop_lib::schedule {

namespace {

namespace atomic_file = zelto_base::atomic_file;

std::optional<std::vector<Job>> read_store(const std::filesystem::path& path) {
  auto text = zelto_base::file_read::whole(path, kStoreMaxBytes);
  if (!text) return std::nullopt;
  auto jobs = zelto_base::record::decode<std::vector<Job>>(*text);
  if (!jobs) return std::nullopt;
  return std::move(*jobs);
}

bool network(const zelto_fsops::Path& p) {
  return zelto_scan::volumes::is_network(p.native());
}

}  // namespace

bool touches_network(const Job& job) {
  if (network(job.root)) return true;
  if (job.target && network(*job.target)) return true;
  return job.library && network(*job.library);
}

std::vector<Job> load(const std::filesystem::path& data_dir) {
  auto jobs = read_store(data_dir / kStore);
  if (!jobs) return {};
  // Worked out afresh on each load, so the stored value has no say: one network path among root,
  // target and library is enough.
  for (auto& job : *jobs) job.night_only = touches_network(job);
  return std::move(*jobs);
}

std::expected<std::string, std::string> store_text(const std::vector<Job>& jobs) {
  auto j = write_json(jobs);
  if (!j) return std::unexpected(j.error());
  if (j->empty()) return std::string("[]");
  return zelto_base::record::pretty(*j);
}

std::expected<void, std::string> save(const std::filesystem::path& data_dir,
                                      const std::vector<Job>& jobs) {
  // The text is made first, so a list that can't be encoded leaves the disk untouched.
  auto text = store_text(jobs);
  if (!text) return std::unexpected(text.error());
  if (auto made = atomic_file::make_dirs(data_dir, 0700); !made) {
    return std::unexpected(made.error().message());
  }
  const auto path = data_dir / kStore;
  std::error_code ec;
  // symlink_status doesn't follow links, so a broken link counts as present too and is moved aside
  // rather than written over.
  const bool present =
      std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
  if (present && !read_store(path)) {
    if (auto moved = atomic_file::move_aside(path); !moved) {
      return std::unexpected(moved.error().message());
    }
  }
  if (auto written = atomic_file::write(path, *text, 0600); !written) {
    return std::unexpected(written.error().message());
  }
  return {};
}

}  // namespace zelto_desktop_lib::schedule
