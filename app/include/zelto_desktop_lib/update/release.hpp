// The signed release this computer may install: the service's answer to the update query,
// its package download and the in-memory package waiting to be installed.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/update/minisign.hpp"
#include "zelto_desktop_lib/update/package.hpp"

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>

namespace zelto_desktop_lib::update {

// The package is held in memory, once; a larger download is refused as it arrives.
inline constexpr std::uint64_t kMaxPackage = 512ULL * 1024 * 1024;

struct Release {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;        // the package, on the service's site
  std::string signature;  // Base64 of the minisign signature file
};

// update_download's reply.
struct Ready {
  std::string version;
  std::string notes;  // at most 400 characters
  std::uint64_t bytes = 0;
  Json to_json() const;
};
Ready ready(const Release& release, std::uint64_t package_size);

// GET <base>/update/linux/x86_64/<current>: the release description, none for 204, or
// "update-failed" with the reason.
std::expected<std::optional<Json>, ApiError> ask();

// The release in a description; none when it is not newer than this version.
std::expected<std::optional<Release>, std::string> read_release(const Json& description);

// Fetches the package (at most kMaxPackage bytes and never more than announced), sending
// "update" progress and then "end", and checks its signature against `key`.
std::expected<Package, ApiError> download(const Release& release, const minisign::PublicKey& key);

// The error record of a signature fault.
ApiError signature_failure(const minisign::Error& error);

// The verified package waiting for update_apply; empty at start.
class Pending {
 public:
  struct Pair {
    Release release;
    Package package;
  };
  std::optional<Ready> ready_if_newer() const;
  void put(Pair pair);
  std::optional<Pair> take();

 private:
  mutable std::mutex mu_;
  std::optional<Pair> pair_;
};

}  // namespace zelto_desktop_lib::update
