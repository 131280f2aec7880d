#include "zelto_desktop_lib/ai/rename_ai.hpp"

#include "zelto_desktop_lib/ai/config.hpp"
#include "zelto_desktop_lib/ai/http.hpp"
#include "zelto_desktop_lib/browse/listing.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/path_parts.hpp"
#include "zelto_desktop_lib/rename/preview.hpp"

#include <zelto_ai/names.hpp>
#include <zelto_ai/wire.hpp>
#include <zelto_i18n/locale.hpp>
#include <zelto_rename/template.hpp>

#include <algorithm>
#include <map>

namespace zelto_desktop_lib {

void sort_entries_by_name(std::vector<browse::Entry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const browse::Entry& a, const browse::Entry& b) { return a.name < b.name; });
}

}  // namespace zelto_desktop_lib

namespace zelto_desktop_lib::ai {

namespace {

// The rule's AI fields without "ai:", each once, in order of first use.
std::vector<std::string> ai_fields(const zelto_rename::template_::Template& rule) {
  std::vector<std::string> out;
  for (const auto& f : rule.fields()) {
    if (!f.starts_with("ai:")) continue;
    std::string name = f.substr(3);
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
  }
  return out;
}

}  // namespace

std::expected<nlohmann::ordered_json, ApiError> rename_ai(const std::filesystem::path& data_dir,
                                                          zelto_platform::keychain::Keychain& keys,
                                                          const NamingRequest& request) {
  const auto trimmed = path_parts::trim_white_space(request.rule);
  auto rule = zelto_rename::template_::Template::parse(trimmed);
  if (!rule) return std::unexpected(renaming::bad_template(rule.error(), request.rule, trimmed));
  const auto fields = ai_fields(*rule);
  if (fields.empty()) return std::unexpected(ApiError{"rename-ai-no-field", {}});

  const zelto_ai::ProviderConfig config = load_config(data_dir);
  if (zelto_ai::is_judge(config.kind)) return std::unexpected(ApiError{"rename-ai-qiv", {}});
  const auto key = load_key(keys, config.kind);

  auto listed = browse::list(request.folder);
  if (!listed) return std::unexpected(ApiError::io("scan-failed", listed.error()));
  std::erase_if(*listed, [](const browse::Entry& e) { return e.is_dir; });
  sort_entries_by_name(*listed);
  if (listed->size() > zelto_ai::names::kMaxFiles) listed->resize(zelto_ai::names::kMaxFiles);
  std::vector<std::string> names;
  for (const auto& e : *listed) names.push_back(e.name);

  const auto language =
      zelto_i18n::Locale::of_request(request.lang ? std::optional<std::string_view>(*request.lang)
                                                  : std::nullopt)
          .name();
  auto built =
      zelto_ai::wire::build_request(config, key, zelto_ai::names::system_prompt(fields, language),
                                    zelto_ai::names::user_message(names));
  if (!built) return std::unexpected(Fail{built.error()}.to_api_error());
  auto reply = send(*built);
  if (!reply) return std::unexpected(reply.error().to_api_error());
  auto text = zelto_ai::wire::parse_text(config.kind, *reply);
  if (!text) return std::unexpected(Fail{text.error()}.to_api_error());
  auto values = zelto_ai::names::parse(*text, names, fields);
  if (!values) return std::unexpected(ApiError{"rename-ai-none", {}});

  std::map<std::string, const std::map<std::string, std::string>*> by_name;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!(*values)[i].empty()) by_name[names[i]] = &(*values)[i];
  }
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [name, fields_of] : by_name) {
    nlohmann::ordered_json row = nlohmann::ordered_json::object();
    for (const auto& [field, value] : *fields_of) row[field] = value;
    out[name] = std::move(row);
  }
  return out;
}

void add_rename_ai_command(CommandTable& table) {
  table.add(blocking_command("rename_ai", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto keys = args.state<zelto_platform::keychain::Keychain>();
    if (!keys) return std::unexpected(keys.error());
    auto folder = args.path("folder");
    if (!folder) return std::unexpected(folder.error());
    auto rule = args.req<std::string>("template");
    if (!rule) return std::unexpected(rule.error());
    auto lang = args.opt<std::string>("lang");
    if (!lang) return std::unexpected(lang.error());
    NamingRequest request{std::move(*folder), std::move(*rule), std::move(*lang)};
    return BlockingWork([state = *state, keys = *keys, request = std::move(request)]() -> Outcome {
      auto values = rename_ai(state->data_dir(), *keys, request);
      if (!values) return fail(values.error());
      return reply(*values);
    });
  }));
}

}  // namespace zelto_desktop_lib::ai
