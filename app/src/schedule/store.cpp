#include "zelto_desktop_lib/schedule/store.hpp"

#include <zelto_base/file_read.hpp>
#include <zelto_scan/volumes.hpp>

namespace zelto_desktop_lib::schedule {

namespace {

// 32 jobs fit in a few KiB; a larger file is not ours.
constexpr std::size_t kStoreMaxBytes = 4u << 20;

}  // namespace

std::vector<Job> load(const std::filesystem::path& data_dir) {
  auto text = zelto_base::file_read::whole(data_dir / kStore, kStoreMaxBytes);
  if (!text) return {};
  auto jobs = zelto_base::record::decode<std::vector<Job>>(*text);
  if (!jobs) return {};
  for (auto& job : *jobs) {
    using zelto_scan::volumes::is_network;
    job.night_only = is_network(job.root.native()) ||
                     (job.target && is_network(job.target->native())) ||
                     (job.library && is_network(job.library->native()));
  }
  return std::move(*jobs);
}

}  // namespace zelto_desktop_lib::schedule
