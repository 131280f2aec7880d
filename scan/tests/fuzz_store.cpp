// libFuzzer target over the scan store reader: any input is refused or decoded, never a crash,
// and whatever decodes re-encodes to bytes that decode to the same encoding again.
#include "zelto_scan/deflate.hpp"
#include "zelto_scan/store.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void nodes(std::string_view bytes) {
  auto decoded = zelto_scan::store::decode_nodes(bytes);
  if (!decoded) return;
  const std::string once = zelto_scan::store::encode_nodes(*decoded);
  auto again = zelto_scan::store::decode_nodes(once);
  check(again.has_value());
  check(zelto_scan::store::encode_nodes(*again) == once);
}

void scan(std::string_view bytes) {
  auto decoded = zelto_scan::store::tree_from_bytes(bytes);
  if (!decoded) return;
  const std::string once = zelto_scan::store::tree_to_bytes(*decoded);
  auto again = zelto_scan::store::tree_from_bytes(once);
  check(again.has_value());
  check(zelto_scan::store::tree_to_bytes(*again) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte picks the store kind, so that short inputs reach past the header check.
  std::string input("ZLTT\x01", 5);
  if (!bytes.empty()) {
    input.push_back((bytes[0] & 1) ? 'S' : 'N');
    input.append(bytes.substr(1));
  }
  nodes(input);
  scan(input);
  nodes(bytes);
  scan(bytes);
  // Stored trees come deflated; inflate under a small cap and read what comes out.
  if (auto inflated = zelto_scan::store::inflate(bytes, std::size_t{1} << 20)) {
    nodes(*inflated);
    scan(*inflated);
  }
  return 0;
}
