// The maker's update service: its base address, the site that pages and packages must
// live on, and what every request sends.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::update {

inline constexpr std::string_view kDefaultBase = "https://updates.calvendoprisma.com/zelto";
inline constexpr std::string_view kBaseVariable = "ZELTO_UPDATE_URL";
// The update target and architecture of this build.
inline constexpr std::string_view kOs = "linux";
inline constexpr std::string_view kArch = "x86_64";

struct Service {
  std::string base;  // scheme, host, optional port and path prefix, no trailing "/"
  std::string site;  // scheme, host and optional port
};

// The service from ZELTO_UPDATE_URL when set (https, or http to 127.0.0.1 only; no user,
// query or fragment), else the default. A value that breaks those rules is an error, never
// silently replaced by the default.
std::expected<Service, std::string> service_from(const char* override_value);
std::expected<Service, std::string> service();

// Whether `url` begins with the site address followed by "/" (exact, case-sensitive).
bool on_site(const Service& service, std::string_view url);

}  // namespace zelto_desktop_lib::update
