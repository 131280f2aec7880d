#include "gtk_shell.hpp"

namespace zelto_desktop_lib::shell {

namespace {

struct Posted {
  std::function<void()> work;
};

gboolean run_posted(gpointer data) {
  static_cast<Posted*>(data)->work();
  return G_SOURCE_REMOVE;
}

void drop_posted(gpointer data) {
  delete static_cast<Posted*>(data);
}

}  // namespace

void GlibMainThread::post(std::function<void()> work) {
  // Always queued, also from the main thread, so that work never runs inside its caller.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new Posted{std::move(work)}, drop_posted);
}

void GlibMainThread::quit() {
  post([] { gtk_main_quit(); });
}

}  // namespace zelto_desktop_lib::shell
