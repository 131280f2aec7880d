/*
 * Gathers the facts, language list and texts a client needs into one JSON object, and formats
 * counted messages on their own. Both paths settle the language first, so a missing or unknown
 * code ends in Korean, and then build an I18n, which parses the catalogues again on each call.
 */
#include "zelto_i18n/app_info.hpp"

#include "zelto_i18n/i18n.hpp"
#include "zelto_i18n/locale.hpp"

#include "zelto_base/path_text.hpp"

namespace zelto_i18n {

nlohmann::ordered_json app_info(std::optional<std::string_view> lang, const AppFacts& facts) {
  const Locale locale = Locale::of_request(lang);
  const I18n tr(locale);

  nlohmann::ordered_json locales = nlohmann::ordered_json::array();
  // The list starts as an array, so each braced pair is appended as a two-element array such as
  // ["ko","한국어"].
  for (Locale l : Locale::all()) locales.push_back({l.code(), l.name()});

  nlohmann::ordered_json texts = nlohmann::ordered_json::object();
  for (auto& [id, text] : tr.all()) texts[id] = std::move(text);

  nlohmann::ordered_json reply = nlohmann::ordered_json::object();
  reply["version"] = facts.version;
  reply["device_name"] = zelto_base::path_text::lossy(facts.device_name);
  // An absent folder becomes null, so the key is present either way.
  reply["downloads"] = facts.downloads
                           ? nlohmann::ordered_json(zelto_base::path_text::lossy(*facts.downloads))
                           : nlohmann::ordered_json(nullptr);
  reply["platform"] = "linux";
  reply["locale"] = locale.code();
  reply["locales"] = std::move(locales);
  reply["texts"] = std::move(texts);
  reply["mpv"] = facts.mpv;
  reply["data_dir"] = zelto_base::path_text::lossy(facts.data_dir);
  return reply;
}

std::string tr_count(std::optional<std::string_view> lang, std::string_view id,
                     std::uint32_t count) {
  const I18n tr(Locale::of_request(lang));
  // Arguments carry numbers as double, which holds every 32-bit count exactly.
  return tr.t_args(id, {{"count", static_cast<double>(count)}});
}

}  // namespace zelto_i18n
