/*
 * Finds a newer release, downloads its package and keeps it until it is installed. ask fetches the
 * description, read_release turns it into a Release, and download streams the package into memory
 * and verifies it before returning it. Pending then holds the release and its package as a pair
 * under a mutex, because separate commands put and take them. An empty optional from ask or
 * read_release means there is nothing to install, while an error means the attempt failed.
 */
#include "zelto_desktop_lib/update/release.hpp"

#include "zelto_desktop_lib/core/progress.hpp"
#include "zelto_desktop_lib/update/service.hpp"
#include "zelto_desktop_lib/update/store.hpp"
#include "zelto_desktop_lib/update/version.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_platform/http.hpp>

#include <chrono>

namespace zelto_desktop_lib::update {

namespace {

namespace http = zelto_platform::http;

constexpr std::chrono::seconds kQueryTimeout{20};
// Half an hour, since this covers a whole package and not just a short reply.
constexpr std::chrono::seconds kDownloadTimeout{1800};
constexpr std::string_view kOffSite = "download link is not on Calvendoprisma";

ApiError failed(std::string detail) {
  return {"update-failed", std::move(detail)};
}

// A missing member and one of another type both give an empty string, so this suits optional
// texts; read_release checks the required ones itself.
std::string text_member(const Json& value, const char* name) {
  if (!value.is_object()) return {};
  const auto it = value.find(name);
  return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Json Ready::to_json() const {
  Json j;
  j["version"] = version;
  j["notes"] = notes;
  j["bytes"] = bytes;
  return j;
}

Ready ready(const Release& release, std::uint64_t package_size) {
  return {release.version, first_chars(release.notes, kNotesChars), package_size};
}

std::expected<std::optional<Json>, ApiError> ask() {
  auto svc = service();
  if (!svc) return std::unexpected(failed(svc.error()));
  http::Request request;
  request.url = svc->base + "/update/" + std::string(kOs) + "/" + std::string(kArch) + "/" +
                std::string(current_version());
  request.headers = {{"accept", "application/json"}};
  request.timeout = kQueryTimeout;
  request.max_body = http::kDefaultMaxBody;
  auto reply = http::exchange(request);
  if (!reply) return std::unexpected(failed(reply.error().message));
  // Status 204 is the service's answer for no update, so it must be handled before the test for
  // 200.
  if (reply->status == 204) return std::optional<Json>{};
  if (reply->status != 200) return std::unexpected(failed("HTTP " + std::to_string(reply->status)));
  if (!zelto_base::path_text::is_utf8(reply->body)) {
    return std::unexpected(failed("the reply is not UTF-8 text"));
  }
  Json description;
  // Json::parse reports bad input by throwing, and this function promises errors as values.
  try {
    description = Json::parse(reply->body);
  } catch (const Json::parse_error& e) {
    return std::unexpected(failed(e.what()));
  }
  // read_release and download use the link from this description without comparing it again, so
  // the check has to happen here.
  if (!on_site(*svc, text_member(description, "url"))) {
    return std::unexpected(failed(std::string(kOffSite)));
  }
  return std::optional<Json>(std::move(description));
}

std::expected<std::optional<Release>, std::string> read_release(const Json& description) {
  if (!description.is_object()) return std::unexpected("the release is not an object");
  const auto version = description.find("version");
  if (version == description.end() || !version->is_string()) {
    return std::unexpected("the release names no version");
  }
  // Without a signature, download could not verify the package, so such a release is refused
  // before any transfer.
  const auto signature = description.find("signature");
  if (signature == description.end() || !signature->is_string()) {
    return std::unexpected("the release carries no signature");
  }
  Release release{version->get<std::string>(), text_member(description, "notes"),
                  text_member(description, "pub_date"), text_member(description, "url"),
                  signature->get<std::string>()};
  // Guards against being offered the running version or an older one.
  if (!newer(release.version, current_version())) return std::optional<Release>{};
  return std::optional<Release>(std::move(release));
}

ApiError signature_failure(const minisign::Error& error) {
  return {"update-bad-signature", error.message};
}

std::expected<Package, ApiError> download(const Release& release, const minisign::PublicKey& key) {
  // Reserves room for the largest package up front, so the sink can append without reallocating.
  auto package = Package::with_room(kMaxPackage);
  if (!package) return std::unexpected(failed(package.error()));
  std::uint64_t done = 0;
  // Remembers why the callback below stopped the transfer, since the error from exchange would not
  // tell.
  bool longer_than_announced = false;
  progress::Throttle throttle(progress::kWorkInterval);
  http::Request request;
  request.url = release.url;
  request.headers = {{"accept", "application/octet-stream"}};
  request.timeout = kDownloadTimeout;
  request.max_body = kMaxPackage;
  request.sink = [&package](std::string_view piece) { return package->append(piece); };
  request.progress = [&](std::uint64_t received, std::uint64_t total) {
    // A total of 0 means the length is unknown, so this test and the one for completion are
    // skipped.
    if (total > 0 && received > total) {
      longer_than_announced = true;
      return false;
    }
    if (received == done) return true;  // no new bytes since the last call
    done = received;
    // The last step is reported regardless of the throttle, so the display reaches the full size.
    // With a total of 1000, received 400 may be dropped but 1000 is emitted.
    if (total > 0 && done >= total) {
      throttle.mark();
      progress::emit("update", done, total, "");
    } else if (throttle.take()) {
      progress::emit("update", done, total, "");
    }
    return true;
  };
  auto reply = http::exchange(request);
  // Sent before the result is examined, so the progress display ends after failures too.
  progress::emit("end", 0, 0, "");

  if (!reply) {
    if (longer_than_announced)
      return std::unexpected(failed("the package is longer than announced"));
    if (reply.error().kind == http::ErrorKind::too_large) {
      return std::unexpected(failed("the package is larger than 512 MiB"));
    }
    return std::unexpected(failed(reply.error().message));
  }
  // The sink may have stored the body of an error page, so the status is tested before the bytes
  // are treated as a package.
  if (reply->status < 200 || reply->status > 299) {
    return std::unexpected(
        failed("Download request failed with status: " + std::to_string(reply->status)));
  }
  // Nothing is returned until this holds, and the version is checked along with the bytes, so a
  // genuine signature for another release fails.
  if (auto ok = minisign::verify(key, release.signature, package->bytes(), release.version); !ok) {
    return std::unexpected(signature_failure(ok.error()));
  }
  // The result has another error type, so the package must be moved out explicitly; it cannot be
  // copied.
  return std::move(*package);
}

// Leaves the pair in place: asking again gives the same answer until put or take changes it.
std::optional<Ready> Pending::ready_if_newer() const {
  const std::lock_guard lock(mu_);
  if (!pair_ || !newer(pair_->release.version, current_version())) return std::nullopt;
  return ready(pair_->release, pair_->package.size());
}

// Replaces an earlier pair, whose package memory is released with it.
void Pending::put(Pair pair) {
  const std::lock_guard lock(mu_);
  pair_ = std::move(pair);
}

std::optional<Pending::Pair> Pending::take() {
  const std::lock_guard lock(mu_);
  std::optional<Pair> out = std::move(pair_);
  // A moved-from optional still counts as holding a value, so without the reset a second take
  // would return an emptied pair.
  pair_.reset();
  return out;
}

}  // namespace zelto_desktop_lib::update
