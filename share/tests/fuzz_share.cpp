// Feeds arbitrary bytes to the exchange's readers (a service reply, both stores) and to
// the contact normaliser: none may crash, and what a reader accepts must read back the
// same after it is written again.
#include "zelto_share/api.hpp"
#include "zelto_share/contact.hpp"
#include "zelto_share/local.hpp"
#include "zelto_share/mine.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

template <class T>
void round_trip(std::string_view text) {
  auto first = zelto_base::record::decode<T>(text);
  if (!first) return;
  const std::string again = zelto_base::record::compact(zelto_base::record::Json(*first));
  auto second = zelto_base::record::decode<T>(again);
  if (!second) std::abort();
  if (zelto_base::record::compact(zelto_base::record::Json(*second)) != again) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the method for the normaliser; the rest is the input.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  round_trip<zelto_share::api::Post>(text);
  round_trip<zelto_share::api::Page>(text);
  round_trip<zelto_share::api::local::Store>(text);
  (void)zelto_base::record::decode<zelto_share::api::Created>(text);
  (void)zelto_base::record::decode<std::vector<zelto_share::mine::MyPost>>(text);
  const auto method = static_cast<zelto_share::contact::Method>(data[0] % 14);
  if (auto v = zelto_share::contact::normalize(method, text)) {
    // A canonical value is its own canonical form.
    auto again = zelto_share::contact::normalize(method, *v);
    if (!again || *again != *v) std::abort();
  }
  return 0;
}
