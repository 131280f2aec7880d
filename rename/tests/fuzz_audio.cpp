// libFuzzer target: the audio reader hands any bytes to TagLib and reads the tags it
// finds, never crashing.
#include "zelto_rename/meta/audio.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)zelto_rename::meta::audio::read(zelto_rename::meta::Source::of(bytes));
  return 0;
}
