/*
 * Loads the media library at run time and turns its exported symbols into typed function pointers,
 * then wraps two of its calls for one player handle. load_mpv must succeed before an Mpv can be
 * built from its result.
 */
#include "mpv.hpp"

#include <zelto_base/path_text.hpp>

#include <dlfcn.h>

#include <array>

#include <vector>

namespace zelto_play {

namespace {

// Looked up in this order; the first one missing is the one reported.
constexpr std::array<const char*, 11> kEntryPoints = {
    "mpv_client_api_version",
    "mpv_create",
    "mpv_set_option_string",
    "mpv_initialize",
    "mpv_command",
    "mpv_wait_event",
    "mpv_terminate_destroy",
    "mpv_error_string",
    "mpv_get_property_string",
    "mpv_free",
    "mpv_observe_property",
};

// dlsym returns an untyped pointer, so the compiler cannot check that the type given here fits the
// symbol.
template <class Fn>
Fn as(void* symbol) {
  return reinterpret_cast<Fn>(symbol);
}

}  // namespace

std::expected<MpvEntries, PlayError> load_mpv(const std::filesystem::path& absolute) {
  void* library = ::dlopen(absolute.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return std::unexpected(PlayError::broken("dlopen failed"));
  std::array<void*, kEntryPoints.size()> found{};
  for (std::size_t i = 0; i < kEntryPoints.size(); ++i) {
    found[i] = ::dlsym(library, kEntryPoints[i]);
    // A library lacking an entry point is refused as a whole, so callers never meet a null pointer
    // in a returned table.
    if (found[i] == nullptr) {
      ::dlclose(library);
      return std::unexpected(PlayError::broken(std::string(kEntryPoints[i]) + ": dlsym failed"));
    }
  }
  MpvEntries e;
  // The indexes follow the order of kEntryPoints. A name added or moved there needs the same
  // change here, or a function would be called with the wrong signature.
  e.client_api_version = as<mpv_api::ClientApiVersion>(found[0]);
  e.create = as<mpv_api::Create>(found[1]);
  e.set_option_string = as<mpv_api::SetOptionString>(found[2]);
  e.initialize = as<mpv_api::Initialize>(found[3]);
  e.command = as<mpv_api::Command>(found[4]);
  e.wait_event = as<mpv_api::WaitEvent>(found[5]);
  e.terminate_destroy = as<mpv_api::TerminateDestroy>(found[6]);
  e.error_string = as<mpv_api::ErrorString>(found[7]);
  e.get_property_string = as<mpv_api::GetPropertyString>(found[8]);
  e.free = as<mpv_api::Free>(found[9]);
  e.observe_property = as<mpv_api::ObserveProperty>(found[10]);
  return e;
}

std::string Mpv::error_text(int code) const {
  const char* text = api_.error_string(code);
  if (text == nullptr) return "mpv error " + std::to_string(code);
  return zelto_base::path_text::lossy(text);
}

int Mpv::command(std::initializer_list<const char*> words) const {
  std::vector<const char*> argv(words);
  // The library finds the end of the command by this null pointer. The words are borrowed and must
  // stay alive during the call.
  argv.push_back(nullptr);
  return api_.command(handle_, argv.data());
}

}  // namespace zelto_play
