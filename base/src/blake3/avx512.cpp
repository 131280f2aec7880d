// Built with AVX-512 (F and VL); only called where the processor has it.
#include "lanes.hpp"

namespace zelto_base::blake3::detail {

void hash_many_avx512(const ManyArgs& a) {
  hash_many_lanes<16>(a);
}

}  // namespace zelto_base::blake3::detail
