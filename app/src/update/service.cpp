/*
 * Settles which update server address the program uses and tells whether another address lies on
 * that server. `service` hands the environment variable to `service_from`, which falls back to the
 * default when it is unset or empty, refuses what it cannot accept, and returns the full base
 * together with its scheme, host and port as `site`. `on_site` compares against that `site`.
 */
#include "zelto_desktop_lib/update/service.hpp"

#include <cstdlib>

namespace zelto_desktop_lib::update {

namespace {

bool plain_address_char(unsigned char c) {
  // No white space, controls, user part, query or fragment: the address is pasted into
  // request lines and compared by prefix, so it must be exactly what it looks like.
  return c > 0x20 && c < 0x7f && c != '@' && c != '?' && c != '#' && c != '\\';
}

}  // namespace

std::expected<Service, std::string> service_from(const char* override_value) {
  std::string base(override_value != nullptr && *override_value != '\0' ? override_value
                                                                        : kDefaultBase);
  const std::string refused =
      std::string(kBaseVariable) + " must be an https address, or http to 127.0.0.1: " + base;
  std::size_t host_at = 0;
  bool plain_http = false;
  if (base.starts_with("https://")) {
    host_at = 8;
  } else if (base.starts_with("http://")) {
    host_at = 7;
    plain_http = true;
  } else {
    return std::unexpected(refused);
  }
  for (const char c : base) {
    if (!plain_address_char(static_cast<unsigned char>(c))) return std::unexpected(refused);
  }
  while (base.size() > host_at && base.back() == '/') base.pop_back();
  const std::size_t path_at = base.find('/', host_at);
  const std::string site = base.substr(0, path_at);
  const std::string host_port = site.substr(host_at);
  const std::string host = host_port.substr(0, host_port.find(':'));
  if (host.empty()) return std::unexpected(refused);
  if (plain_http && host != "127.0.0.1") return std::unexpected(refused);
  return Service{base, site};
}

std::expected<Service, std::string> service() {
  return service_from(std::getenv(kBaseVariable.data()));
}

// The slash right after the site is required; otherwise a site on port 80 would match an address
// on port 8080.
bool on_site(const Service& service, std::string_view url) {
  return url.size() > service.site.size() && url.starts_with(service.site) &&
         url[service.site.size()] == '/';
}

}  // namespace zelto_desktop_lib::update
