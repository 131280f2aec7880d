#include "zelto_desktop_lib/browse/launcher.hpp"

#include <zelto_base/file_read.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_platform/dirbulk.hpp>

#include <unistd.h>

#include <vector>

namespace zelto_desktop_lib::browse {

namespace {

// Manifests are a few kilobytes; anything far larger is not one.
constexpr std::size_t kManifestMaxBytes = 4 << 20;

// Folds only A to Z; all other bytes, including those of non-ASCII letters, must be identical.
bool same_ascii_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The text of a regular file of `dir_fd` when it is valid UTF-8; FIFOs and devices are
// never waited on.
std::optional<std::string> read_text_at(int dir_fd, const char* name) {
  // Links are refused, so a manifest name that is a symbolic link is not read through to its
  // target.
  auto text = zelto_base::file_read::whole_at(dir_fd, name, kManifestMaxBytes,
                                              zelto_base::file_read::Links::refuse);
  if (!text || !zelto_base::path_text::is_utf8(*text)) return std::nullopt;
  return std::move(*text);
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Splits "a/b/c/" into its parent "a/b" and name "c"; none without a parent.
struct Split {
  std::string_view parent;
  std::string_view name;
};
// Both views point into `path`, so the caller's string must outlive them. "/c" has the parent "/",
// while "/" and a bare "c" give none.
std::optional<Split> split(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || path == "/") return std::nullopt;
  Split s{path.substr(0, slash), path.substr(slash + 1)};
  if (s.parent.empty()) s.parent = "/";
  return s;
}

// For "/s/steamapps/common/Game" the first split gives the name "Game", the second gives "common"
// with the parent "/s/steamapps", which is the folder opened for manifests.
std::optional<Launcher> steam(std::string_view folder) {
  auto game = split(folder);
  if (!game || game->name.empty()) return std::nullopt;
  auto common = split(game->parent);
  if (!common || !same_ascii_folded(common->name, "common")) return std::nullopt;
  auto dir = zelto_platform::open_dir(common->parent, true);
  if (!dir) return std::nullopt;
  const std::string game_name = zelto_base::path_text::lossy(game->name);

  // Names are copied out first, and the files are read only once the directory scan has finished.
  std::vector<std::string> manifests;
  zelto_platform::DirReader reader;
  for (;;) {
    // A read error ends the scan like the end of the folder does; the manifests found so far are
    // still tried.
    auto batch = reader.next(dir->get());
    if (!batch || batch->empty()) break;
    for (const auto& rec : *batch) {
      if (rec.name.starts_with("appmanifest_") && rec.name.ends_with(".acf")) {
        manifests.emplace_back(rec.name);
      }
    }
  }
  for (const auto& m : manifests) {
    auto text = read_text_at(dir->get(), m.c_str());
    if (!text) continue;
    auto installdir = manifest_value(*text, "installdir");
    // Manifests that cannot be read or belong to another game are passed over; the first match in
    // directory order decides.
    if (!installdir || !same_ascii_folded(*installdir, game_name)) continue;
    // A matching manifest with a bad app id ends the Steam rule.
    auto appid = manifest_value(*text, "appid");
    // The id goes into the URI unescaped, so it has to be digits only; an empty value is refused
    // too.
    if (!appid || !all_digits(*appid)) return std::nullopt;
    auto name = manifest_value(*text, "name");
    // `name` and `appid` are views into `text`, which dies with this iteration, so both are copied
    // into the result.
    return Launcher{"steam", name ? std::string(*name) : game_name,
                    "steam://rungameid/" + std::string(*appid)};
  }
  return std::nullopt;
}

}  // namespace

void to_json(zelto_base::record::Json& j, const Launcher& l) {
  j = zelto_base::record::Json::object();
  j["kind"] = l.kind;
  j["label"] = l.label;
  j["target"] = l.target;
}

// Finds the first quoted key, then returns what lies between the next two quotes. In `"appid"
// "620"` the key ends at index 7, the quotes are found at 8 and 12, and the three characters from
// 9 are returned. The result is a view into `text` and is valid only as long as that is.
std::optional<std::string_view> manifest_value(std::string_view text, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  const auto at = text.find(quoted);
  if (at == std::string_view::npos) return std::nullopt;
  const auto open = text.find('"', at + quoted.size());
  if (open == std::string_view::npos) return std::nullopt;
  const auto close = text.find('"', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return text.substr(open + 1, close - open - 1);
}

std::optional<Launcher> launcher(std::string_view folder) {
  // Application bundles have no counterpart here: only the Steam rule applies.
  return steam(folder);
}

}  // namespace zelto_desktop_lib::browse
