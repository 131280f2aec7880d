#include "zelto_share/api.hpp"
#include "zelto_share/local.hpp"

#include <zelto_base/text.hpp>

namespace zelto_share::api {

namespace {

// Stands in for the service client until it is built: every operation says so.
class NoService final : public Backend {
 public:
  Result<Created> create(const NewPost&) override { return fail(); }
  Result<Page> list(const Query&) override { return fail(); }
  Result<Post> get(std::string_view) override { return fail(); }
  Result<void> remove(std::string_view, std::string_view) override { return fail(); }
  Result<void> report(std::string_view, std::string_view) override { return fail(); }

 private:
  static std::unexpected<ShareError> fail() {
    return std::unexpected(ShareError(error::Network{
        "the exchange service client is not in this build yet; set ZELTO_VESKARO_URL=mock "
        "to use the offline exchange"}));
  }
};

}  // namespace

std::unique_ptr<Backend> backend(std::optional<std::string_view> base,
                                 const std::filesystem::path& data_dir, std::mutex& mock_lock) {
  const auto b = base ? zelto_base::text::trim_white_space(*base) : std::string_view{};
  if (b.starts_with("https://") || b.starts_with("http://")) return std::make_unique<NoService>();
  return std::make_unique<local::Local>(data_dir / local::kFileName, mock_lock);
}

}  // namespace zelto_share::api
