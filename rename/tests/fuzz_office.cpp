// libFuzzer target: the office reader walks any bytes as a zip within its bounds and
// answers something or nothing, never crashing or reading out of bounds.
#include "zelto_rename/meta/office.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)zelto_rename::meta::office::read(zelto_rename::meta::Source::of(bytes));
  (void)zelto_rename::meta::office::tag_text(bytes, "dc:creator");
  return 0;
}
