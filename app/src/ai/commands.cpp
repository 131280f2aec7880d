/*
 * Registers the AI settings commands and reads their arguments. A body returns the first argument
 * that fails to read, so nothing is saved or sent on a half-read request. Showing and saving
 * settings finish inside the body, while the connection test only prepares a closure that does its
 * work later. The file and keychain rules themselves live in load_config, save, load_key and
 * view_of.
 */
#include "zelto_desktop_lib/ai/commands.hpp"

#include "zelto_desktop_lib/ai/ask.hpp"
#include "zelto_desktop_lib/ai/config.hpp"
#include "zelto_desktop_lib/ai/conntest.hpp"
#include "zelto_desktop_lib/ai/rename_ai.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"

#include <zelto_base/text.hpp>

namespace zelto_desktop_lib::ai {

namespace {

using zelto_ai::ProviderConfig;
using zelto_ai::ProviderKind;

std::expected<std::shared_ptr<Keychain>, Failure> keychain_of(Args& args) {
  return args.state<Keychain>();
}

Outcome config_body(Args& args) {
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  auto keychain = keychain_of(args);
  if (!keychain) return std::unexpected(keychain.error());
  // The result is an optional inside an expected: the outer test catches a value that could not be
  // read, the inner one tells whether it was given at all.
  auto kind = args.opt<ProviderKind>("kind");
  if (!kind) return std::unexpected(kind.error());
  ProviderConfig config = load_config((*state)->data_dir());
  // Another kind is shown with its defaults; nothing is saved until ai_save.
  if (*kind && **kind != config.kind) config = ProviderConfig::default_for(**kind);
  // view_of tells whether a key is stored for this kind; the key text does not go into the reply.
  return reply(Json(view_of(config, **keychain)));
}

Outcome save_body(Args& args) {
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  auto keychain = keychain_of(args);
  if (!keychain) return std::unexpected(keychain.error());
  SaveRequest request;
  auto kind = args.req<ProviderKind>("kind");
  if (!kind) return std::unexpected(kind.error());
  auto base_url = args.req<std::string>("baseUrl");
  if (!base_url) return std::unexpected(base_url.error());
  auto model = args.req<std::string>("model");
  if (!model) return std::unexpected(model.error());
  // An absent key and an empty one differ: absent leaves the stored key alone, while an empty one
  // asks save to remove it.
  auto api_key = args.opt<std::string>("apiKey");
  if (!api_key) return std::unexpected(api_key.error());
  auto big = args.opt<bool>("bigPayload");
  if (!big) return std::unexpected(big.error());
  // Anything but a number is dropped like a number out of range.
  auto threshold = args.opt<Json>("threshold");
  if (!threshold) return std::unexpected(threshold.error());

  request.kind = *kind;
  request.base_url = std::move(*base_url);
  request.model = std::move(*model);
  request.api_key = std::move(*api_key);
  request.big_payload = *big;
  // Without a number the request's threshold stays unset. save then clears the stored one too, and
  // view_of shows 0.5.
  if (*threshold && (*threshold)->is_number()) request.threshold = (*threshold)->get<double>();
  auto saved = save((*state)->data_dir(), **keychain, request);
  if (!saved) return fail(saved.error());
  return reply(Json(*saved));
}

std::expected<BlockingWork, Failure> test_body(Args& args) {
  auto keychain = keychain_of(args);
  if (!keychain) return std::unexpected(keychain.error());
  auto config = args.req<ProviderConfig>("config");
  if (!config) return std::unexpected(config.error());
  auto key = args.opt<std::string>("key");
  if (!key) return std::unexpected(key.error());
  // The closure owns its config, key and keychain pointer, because it runs after this function has
  // returned and args is only a reference.
  return [config = std::move(*config), key = std::move(*key),
          keychain = *keychain]() mutable -> Outcome {
    // save trims these two the same way, so the test uses the values that a save would store.
    config.base_url = std::string(zelto_base::text::trim_white_space(config.base_url));
    config.model = std::string(zelto_base::text::trim_white_space(config.model));
    std::optional<std::string> use;
    if (key) {
      // A key of only white space counts as not given and falls through to the stored one.
      std::string trimmed(zelto_base::text::trim_white_space(*key));
      if (!trimmed.empty()) use = std::move(trimmed);
    }
    if (!use) use = load_key(*keychain, config.kind);  // the stored key, when there is one
    return reply(Json(test(config, use)));
  };
}

}  // namespace

void add_ai_commands(CommandTable& table) {
  table.add(task_command("ai_config", config_body));
  table.add(task_command("ai_save", save_body));
  // This one waits for a network reply, hence the blocking kind, whose body returns the work and
  // not the result.
  table.add(blocking_command("ai_test", test_body));
  add_ask_command(table);
  add_rename_ai_command(table);
}

}  // namespace zelto_desktop_lib::ai
