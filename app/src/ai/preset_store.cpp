#include "zelto_desktop_lib/ai/preset_store.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/record.hpp>

namespace zelto_desktop_lib::ai {

namespace {

namespace atomic_file = zelto_base::atomic_file;

std::filesystem::path store_path(const std::filesystem::path& data_dir) {
  return data_dir / kPresetsStore;
}

}  // namespace

std::optional<zelto_ai::Vars> read_vars(const std::filesystem::path& data_dir) {
  auto text = zelto_base::file_read::whole(store_path(data_dir), kPresetsMaxBytes);
  if (!text) return std::nullopt;
  auto vars = zelto_base::record::decode<zelto_ai::Vars>(*text);
  if (!vars) return std::nullopt;
  return *vars;
}

std::expected<std::string, std::string> vars_text(const zelto_ai::Vars& vars) {
  auto j = zelto_ai::write_json(vars);
  if (!j) return std::unexpected(j.error());
  return zelto_base::record::pretty(*j);
}

std::expected<void, std::string> save_vars(const std::filesystem::path& data_dir,
                                           const zelto_ai::Vars& vars) {
  auto text = vars_text(vars);
  if (!text) return std::unexpected(text.error());
  if (auto made = atomic_file::make_dirs(data_dir, 0700); !made) {
    return std::unexpected(made.error().message());
  }
  const auto path = store_path(data_dir);
  std::error_code ec;
  const bool present =
      std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
  if (present && !read_vars(data_dir)) {
    if (auto moved = atomic_file::move_aside(path); !moved) {
      return std::unexpected(moved.error().message());
    }
  }
  if (auto written = atomic_file::write(path, *text, 0600); !written) {
    return std::unexpected(written.error().message());
  }
  return {};
}

}  // namespace zelto_desktop_lib::ai
