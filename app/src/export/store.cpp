/*
 * Keeps the last used export places in a small file and finds the tokens in the keychain. Tokens
 * never go into the file; status reports only whether each is there. A file that cannot be read
 * counts as empty when loading, and is moved aside before a save. Nothing here takes a lock, so a
 * caller that loads, changes and saves must hold one throughout.
 */
#include "zelto_desktop_lib/export/store.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>

namespace zelto_desktop_lib::export_ {

namespace {

// 1 << 20 is 1048576 bytes, the most read_saved will take in.
constexpr std::size_t kStoreCap = 1 << 20;

// A missing, oversized or undecodable file gives the same nullopt; save_saved tells missing from
// the rest by itself.
std::optional<Saved> read_saved(const std::filesystem::path& file) {
  auto text = zelto_base::file_read::whole(file, kStoreCap, zelto_base::file_read::Links::refuse);
  if (!text) return std::nullopt;
  auto saved = zelto_base::record::decode<Saved>(*text);
  if (!saved) return std::nullopt;
  return *saved;
}

}  // namespace

std::string_view token_account(zelto_export::Target kind) {
  return kind == zelto_export::Target::Miro ? "export-token:miro" : "export-token:notion";
}

Saved load_saved(const std::filesystem::path& data_dir) {
  return read_saved(data_dir / kStoreName).value_or(Saved{});
}

std::expected<void, std::error_code> save_saved(const std::filesystem::path& data_dir,
                                                const Saved& saved) {
  if (auto made = zelto_base::atomic_file::make_dirs(data_dir); !made) {
    return std::unexpected(made.error());
  }
  const auto file = data_dir / kStoreName;
  std::error_code ec;
  // Something is there but cannot be read: it is set aside so the write below does not replace it.
  // symlink_status looks at the entry itself, so a link with no target also counts as there. A
  // failed move does not stop the save.
  if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found &&
      !read_saved(file)) {
    (void)zelto_base::atomic_file::move_aside(file);
  }
  return zelto_base::atomic_file::write(
      file, zelto_base::record::pretty(zelto_base::record::Json(saved)));
}

std::expected<std::optional<std::string>, std::string> load_token(
    zelto_platform::keychain::Keychain& keychain, zelto_export::Target kind) {
  auto got = keychain.get(token_account(kind));
  if (!got) return std::unexpected(got.error().message);
  // An entry with empty text counts as no token; an error is kept for a keychain that could not
  // answer.
  if (*got && (*got)->empty()) return std::optional<std::string>{};
  return *got;
}

Status status(const std::filesystem::path& data_dir, zelto_platform::keychain::Keychain& keychain) {
  const Saved saved = load_saved(data_dir);
  Status s;
  s.notion_parent = saved.notion_parent;
  s.miro_board = saved.miro_board;
  auto has = [&](zelto_export::Target kind) {
    auto t = load_token(keychain, kind);
    // A keychain failure shows as no token here, whereas a send reports its reason.
    return t && t->has_value();
  };
  s.notion_token = has(zelto_export::Target::Notion);
  s.miro_token = has(zelto_export::Target::Miro);
  return s;
}

}  // namespace zelto_desktop_lib::export_
