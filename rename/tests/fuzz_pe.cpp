// libFuzzer target: the program reader follows any bytes as PE headers, sections and a
// version resource within its bounds, never crashing or reading out of bounds.
#include "zelto_rename/meta/pe.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)zelto_rename::meta::pe::read(zelto_rename::meta::Source::of(bytes));
  (void)zelto_rename::meta::pe::version_info(bytes);
  return 0;
}
