// libFuzzer target: on any journal text, scan_lines must see exactly the lines that
// parse_lines keeps, with the same step, phase and time, and decode_line of each head must
// read the same line; any difference aborts.
#include "zelto_fsops/journal_scan.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelto_fsops::journal;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto full = parse_lines(text);
  std::size_t i = 0;
  scan_lines(text, [&](const LineHead& h) {
    if (i >= full.size()) std::abort();
    const auto& f = full[i++];
    if (h.plan_id != f.plan_id || h.seq != f.seq || h.phase != f.phase || h.at != f.at)
      std::abort();
    auto again = decode_line(h.text);
    if (!again || encode(*again) != encode(f)) std::abort();
  });
  if (i != full.size()) std::abort();
  return 0;
}
