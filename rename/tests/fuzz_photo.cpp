// libFuzzer target: the photo reader walks any bytes as JPEG, PNG, WebP, TIFF or HEIF and
// hands what it finds to the EXIF parser, never crashing or reading out of bounds.
#include "zelto_rename/meta/photo.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)zelto_rename::meta::photo::read(zelto_rename::meta::Source::of(bytes));
  return 0;
}
