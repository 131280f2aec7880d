// The application's fixed configuration: identity, the one window, the page's content
// security policy and where the page comes from.
#pragma once

#include <string_view>

namespace zelto_desktop_lib::shell {

inline constexpr std::string_view kProductName = "Zelto";
inline constexpr std::string_view kVersion = "1.1.0";
inline constexpr std::string_view kIdentifier = "app.zelto.zelto";

struct WindowConfig {
  std::string_view label = "main";
  std::string_view url = "index.html";
  std::string_view title = "젤토";
  int width = 1200;
  int height = 800;
  int min_width = 720;
  int min_height = 480;
};

inline constexpr std::string_view kCsp =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; connect-src ipc: http://ipc.localhost "
    "asset: http://asset.localhost; img-src 'self' asset: http://asset.localhost blob: data:; "
    "media-src 'self' asset: http://asset.localhost blob:; worker-src 'self' blob:";

// The page protocol serves the embedded front end at this origin; the asset protocol
// serves granted local files.
inline constexpr std::string_view kPageScheme = "zelto";
inline constexpr std::string_view kPageOrigin = "zelto://localhost";
inline constexpr std::string_view kAssetScheme = "asset";
inline constexpr std::string_view kAssetOrigin = "asset://localhost";

}  // namespace zelto_desktop_lib::shell
