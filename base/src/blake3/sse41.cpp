// Built with SSE4.1; only called where the processor has it.
#include "lanes.hpp"

namespace zelto_base::blake3::detail {

void hash_many_sse41(const ManyArgs& a) {
  hash_many_lanes<4>(a);
}

}  // namespace zelto_base::blake3::detail
