// The loaded media library: its entry points, resolved by name, and one player handle.
#pragma once

#include "mpv_api.hpp"
#include "zelto_play/play.hpp"

#include <expected>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace zelto_play {

struct MpvEntries {
  mpv_api::ClientApiVersion client_api_version = nullptr;
  mpv_api::Create create = nullptr;
  mpv_api::SetOptionString set_option_string = nullptr;
  mpv_api::Initialize initialize = nullptr;
  mpv_api::Command command = nullptr;
  mpv_api::WaitEvent wait_event = nullptr;
  mpv_api::TerminateDestroy terminate_destroy = nullptr;
  mpv_api::ErrorString error_string = nullptr;
  mpv_api::GetPropertyString get_property_string = nullptr;
  mpv_api::Free free = nullptr;
  mpv_api::ObserveProperty observe_property = nullptr;
};

// Loads the library at `absolute` (lazy binding, symbols kept local) and resolves the
// eleven entry points. The library stays loaded for the rest of the process once every
// entry point is there; a library lacking one is closed again.
std::expected<MpvEntries, PlayError> load_mpv(const std::filesystem::path& absolute);

// One player, destroyed on every way out.
class Mpv {
 public:
  Mpv(const MpvEntries& api, mpv_api::Handle* handle) : api_(api), handle_(handle) {}
  Mpv(const Mpv&) = delete;
  Mpv& operator=(const Mpv&) = delete;
  ~Mpv() { api_.terminate_destroy(handle_); }

  const MpvEntries& api() const { return api_; }
  mpv_api::Handle* handle() const { return handle_; }

  // The library's text for a result code, or "mpv error N".
  std::string error_text(int code) const;

  // Runs a command of NUL-free words; the result code of the library.
  int command(std::initializer_list<const char*> words) const;

 private:
  MpvEntries api_;
  mpv_api::Handle* handle_;
};

}  // namespace zelto_play
