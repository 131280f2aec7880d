// The user's own posts as the interface receives them. The delete token kept for each
// own post stays in the exchange's store and is never part of this record.
#pragma once

#include "zelto_share/post.hpp"

#include <zelto_base/record.hpp>

#include <cstdint>
#include <string>

namespace zelto_share::mine {

struct MyPost {
  std::string id;
  Kind kind = Kind::Offer;
  std::string title;
  std::int64_t created_at = 0;
  std::string url;
};

void to_json(zelto_base::record::Json& j, const MyPost& p);

}  // namespace zelto_share::mine
