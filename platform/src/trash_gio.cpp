#include "zelto_platform/trash.hpp"

#include <gio/gio.h>

namespace zelto_platform::trash {

namespace {

class GioTrash final : public Trash {
 public:
  std::expected<void, Error> send(const std::string& path) override {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    // No cancellable is passed and GIO asks the user nothing, so a cancelled call only
    // comes from GIO itself.
    const gboolean ok = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (ok) return {};
    Error out;
    if (error != nullptr) {
      if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        out.kind = Error::Kind::interrupted;
      }
      out.message = error->message;
      g_error_free(error);
    } else {
      out.message = "the Trash did not take the item";
    }
    return std::unexpected(std::move(out));
  }
};

}  // namespace

std::shared_ptr<Trash> gio() {
  return std::make_shared<GioTrash>();
}

}  // namespace zelto_platform::trash
