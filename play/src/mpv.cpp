#include "mpv.hpp"

#include <zelto_base/path_text.hpp>

#include <dlfcn.h>

#include <vector>

namespace zelto_play {

namespace {

// Resolves one entry point into `slot`; false when the library lacks it.
template <class Fn>
bool resolve(void* library, const char* name, Fn& slot) {
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr) return false;
  slot = reinterpret_cast<Fn>(symbol);
  return true;
}

}  // namespace

std::expected<MpvEntries, PlayError> load_mpv(const std::filesystem::path& absolute) {
  void* library = ::dlopen(absolute.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return std::unexpected(PlayError::broken("dlopen failed"));
  MpvEntries e;
  const char* missing = nullptr;
  // The order in which they are looked up decides which missing one is reported.
  if (!resolve(library, "mpv_client_api_version", e.client_api_version)) {
    missing = "mpv_client_api_version";
  } else if (!resolve(library, "mpv_create", e.create)) {
    missing = "mpv_create";
  } else if (!resolve(library, "mpv_set_option_string", e.set_option_string)) {
    missing = "mpv_set_option_string";
  } else if (!resolve(library, "mpv_initialize", e.initialize)) {
    missing = "mpv_initialize";
  } else if (!resolve(library, "mpv_command", e.command)) {
    missing = "mpv_command";
  } else if (!resolve(library, "mpv_wait_event", e.wait_event)) {
    missing = "mpv_wait_event";
  } else if (!resolve(library, "mpv_terminate_destroy", e.terminate_destroy)) {
    missing = "mpv_terminate_destroy";
  } else if (!resolve(library, "mpv_error_string", e.error_string)) {
    missing = "mpv_error_string";
  } else if (!resolve(library, "mpv_get_property_string", e.get_property_string)) {
    missing = "mpv_get_property_string";
  } else if (!resolve(library, "mpv_free", e.free)) {
    missing = "mpv_free";
  } else if (!resolve(library, "mpv_observe_property", e.observe_property)) {
    missing = "mpv_observe_property";
  }
  if (missing != nullptr) {
    ::dlclose(library);
    return std::unexpected(PlayError::broken(std::string(missing) + ": dlsym failed"));
  }
  return e;
}

std::string Mpv::error_text(int code) const {
  const char* text = api_.error_string(code);
  if (text == nullptr) return "mpv error " + std::to_string(code);
  return zelto_base::path_text::lossy(text);
}

int Mpv::command(std::initializer_list<const char*> words) const {
  std::vector<const char*> argv(words);
  argv.push_back(nullptr);
  return api_.command(handle_, argv.data());
}

}  // namespace zelto_play
