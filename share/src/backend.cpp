/*
 * Picks the back end from the configured address: http or https text gives the service client, and
 * everything else, including no address, gives the offline store in the data directory.
 */
#include "zelto_share/api.hpp"
#include "zelto_share/http.hpp"
#include "zelto_share/local.hpp"

#include <zelto_base/text.hpp>

namespace zelto_share::api {

std::unique_ptr<Backend> backend(std::optional<std::string_view> base,
                                 const std::filesystem::path& data_dir, std::mutex& mock_lock) {
  const auto b = base ? zelto_base::text::trim_white_space(*base) : std::string_view{};
  if (b.starts_with("https://") || b.starts_with("http://")) return std::make_unique<Http>(b);
  return std::make_unique<local::Local>(data_dir / local::kFileName, mock_lock);
}

}  // namespace zelto_share::api
