// Built with AVX2; only called where the processor has it.
#include "lanes.hpp"

namespace zelto_base::blake3::detail {

void hash_many_avx2(const ManyArgs& a) {
  hash_many_lanes<8>(a);
}

}  // namespace zelto_base::blake3::detail
