// The 16-lane core built without AVX-512, so its lane and transpose logic runs here.
#include "lanes.hpp"

namespace zelto_base::blake3::detail {

void hash_many_wide16_generic(const ManyArgs& a) {
  hash_many_lanes<16>(a);
}

}  // namespace zelto_base::blake3::detail
