/*
 * Keeps the provider settings in one file in the data directory, and the API key apart from it in
 * the keychain under the account name of the provider kind. Loading reports no error: a file that
 * is missing or cannot be decoded gives the defaults. Saving checks the key, writes the file under
 * a lock, updates the keychain and then answers with a fresh view of both.
 */
#include "zelto_desktop_lib/ai/config.hpp"

#include <zelto_ai/wire.hpp>
#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_lock.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/record.hpp>
#include <zelto_base/text.hpp>

namespace zelto_desktop_lib::ai {

namespace {

namespace atomic_file = zelto_base::atomic_file;
using zelto_ai::ProviderConfig;

std::filesystem::path store_path(const std::filesystem::path& data_dir) {
  return data_dir / kStoreName;
}

std::optional<ProviderConfig> read_config(const std::filesystem::path& path) {
  // Too large, unreadable and undecodable all end as nullopt; unreadable() tells these from a file
  // that is not there.
  auto text = zelto_base::file_read::whole(path, kStoreMaxBytes);
  if (!text) return std::nullopt;
  auto config = zelto_base::record::decode<ProviderConfig>(*text);
  if (!config) return std::nullopt;
  return *config;
}

// The file was there but could not be used: keep it for the user before overwriting it.
bool unreadable(const std::filesystem::path& path) {
  if (read_config(path)) return false;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present. So does a path
  // whose status cannot be read, as its type is then none and not not_found.
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

ProviderConfig load_config(const std::filesystem::path& data_dir) {
  return read_config(store_path(data_dir))
      .value_or(ProviderConfig::default_for(zelto_ai::ProviderKind::Anthropic));
}

std::string store_text(const ProviderConfig& config) {
  return zelto_base::record::pretty(zelto_base::record::Json(config));
}

// A keychain error, a missing entry and an empty entry all read as no key, so callers cannot tell
// them apart.
std::optional<std::string> load_key(Keychain& keychain, zelto_ai::ProviderKind kind) {
  auto key = keychain.get(zelto_ai::spec(kind).key_account);
  if (!key || !*key || (*key)->empty()) return std::nullopt;
  return **key;
}

ConfigView view_of(const ProviderConfig& config, Keychain& keychain) {
  const auto& spec = zelto_ai::spec(config.kind);
  ConfigView v;
  v.kind = config.kind;
  v.base_url = config.base_url;
  v.model = config.model;
  v.models.assign(spec.models.begin(), spec.models.end());
  v.has_key = load_key(keychain, config.kind).has_value();
  v.needs_key = zelto_ai::needs_key(config.kind);
  v.takes_key = zelto_ai::takes_key(config.kind);
  v.big_payload = config.big_payload;
  v.judge = zelto_ai::is_judge(config.kind);
  // An unset threshold is only shown as 0.5; the config itself keeps it unset.
  v.threshold = config.threshold.value_or(0.5F);
  return v;
}

// The order of steps matters. A rejected key returns before anything is written, so file and
// keychain stay as they were. The keychain comes last, so an error from it is returned with the
// new settings already on disk.
std::expected<ConfigView, ApiError> save(const std::filesystem::path& data_dir, Keychain& keychain,
                                         const SaveRequest& request) {
  std::optional<std::string> key;
  if (request.api_key) {
    key = std::string(zelto_base::text::trim_white_space(*request.api_key));
    // A line break in a key would end the header it is sent in.
    if (!zelto_ai::wire::usable_key(*key)) {
      return std::unexpected(ApiError::generic("the API key holds a control character"));
    }
  }

  // Starts from the defaults of the kind and not from the stored file, so a big_payload left out
  // of the request returns to its default.
  ProviderConfig config = ProviderConfig::default_for(request.kind);
  config.base_url = std::string(zelto_base::text::trim_white_space(request.base_url));
  config.model = std::string(zelto_base::text::trim_white_space(request.model));
  config.big_payload = request.big_payload.value_or(config.big_payload);
  config.threshold.reset();
  // Both ends are included: 0 and 1 are kept, while 1.2 or NaN fails a comparison and leaves the
  // threshold unset.
  if (request.threshold && *request.threshold >= 0.0 && *request.threshold <= 1.0) {
    config.threshold = static_cast<float>(*request.threshold);
  }

  if (auto made = atomic_file::make_dirs(data_dir, 0700); !made) {
    return std::unexpected(ApiError::io("err-generic", made.error()));
  }
  const auto path = store_path(data_dir);
  // Another process saving at once must not move this save's file aside as unreadable.
  auto across = zelto_base::FileLock::acquire(zelto_base::FileLock::beside(path));
  if (!across) return std::unexpected(ApiError::io("err-generic", across.error()));
  // A first save finds no file and goes straight to the write; only a file that is present but
  // does not decode is moved.
  if (unreadable(path)) {
    if (auto moved = atomic_file::move_aside(path); !moved) {
      return std::unexpected(ApiError::io("err-generic", moved.error()));
    }
  }
  if (auto written = atomic_file::write(path, store_text(config), 0600); !written) {
    return std::unexpected(ApiError::io("err-generic", written.error()));
  }

  // No key in the request skips this block. A key that is empty after trimming removes the
  // account, other text replaces it.
  if (key) {
    const std::string_view account = zelto_ai::spec(config.kind).key_account;
    auto done = key->empty() ? keychain.remove(account) : keychain.set(account, *key);
    if (!done) return std::unexpected(ApiError::generic(done.error().message));
  }
  return view_of(config, keychain);
}

}  // namespace zelto_desktop_lib::ai
