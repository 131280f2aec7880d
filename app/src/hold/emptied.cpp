#include "zelto_desktop_lib/hold/emptied.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/json.hpp>
#include <zelto_base/record.hpp>

#include <mutex>

namespace zelto_desktop_lib::hold {

namespace {

// Far above any number of plans a user empties; a larger file is not ours.
constexpr std::size_t kStoreMaxBytes = 64u << 20;

struct Stored {
  enum class State : std::uint8_t { missing, read, unreadable };
  State state = State::missing;
  std::set<std::string> ids;
};

Stored read_store(const std::filesystem::path& data_dir) {
  auto text = zelto_base::file_read::whole(data_dir / kEmptiedStore, kStoreMaxBytes);
  if (!text) {
    if (text.error() == std::errc::no_such_file_or_directory) return {};
    return {Stored::State::unreadable, {}};
  }
  auto doc = zelto_base::json::parse(*text);
  if (!doc || doc->kind != zelto_base::json::Kind::array) return {Stored::State::unreadable, {}};
  Stored out{Stored::State::read, {}};
  for (const auto& item : doc->items) {
    if (item.kind != zelto_base::json::Kind::string) return {Stored::State::unreadable, {}};
    out.ids.insert(item.text);
  }
  return out;
}

}  // namespace

std::set<std::string> load_emptied(const std::filesystem::path& data_dir) {
  return read_store(data_dir).ids;
}

std::expected<void, std::error_code> mark_emptied(AppState& state,
                                                  const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  std::lock_guard lock(state.emptied_lock);
  const auto& dir = state.data_dir();
  Stored stored = read_store(dir);
  stored.ids.insert(ids.begin(), ids.end());
  zelto_base::record::Json j = zelto_base::record::Json::array();
  for (const auto& id : stored.ids) j.push_back(id);  // a std::set is in byte order
  if (auto r = zelto_base::atomic_file::make_dirs(dir, 0700); !r) return r;
  const auto path = dir / kEmptiedStore;
  if (stored.state == Stored::State::unreadable) {
    if (auto r = zelto_base::atomic_file::move_aside(path); !r) return r;
  }
  return zelto_base::atomic_file::write(path, zelto_base::record::compact(j), 0600);
}

}  // namespace zelto_desktop_lib::hold
