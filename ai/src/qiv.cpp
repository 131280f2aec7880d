/*
 * Builds the HTTP request that puts a batch of questions about one shared state to a judging
 * model, and reads the answers back by question id. request checks everything against the size
 * limits before it builds anything and sends nothing itself. answers is lenient and drops entries
 * it cannot read, so a caller must expect ids to be missing.
 */
#include "zelto_ai/qiv.hpp"

#include <zelto_base/text.hpp>

#include <algorithm>

namespace zelto_ai::qiv {

namespace {

using nlohmann::json;

// Walks nested arrays and objects and returns the length in bytes of the longest string value;
// object keys are not measured.
std::size_t longest_string(const json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().size();
  std::size_t most = 0;
  if (value.is_array() || value.is_object()) {
    for (const auto& item : value) most = std::max(most, longest_string(item));
  }
  return most;
}

// A number in 0..1 (integers too), or none.
std::optional<float> unit_number(const json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double v = value->get<double>();
  // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
  if (!(v >= 0.0 && v <= 1.0)) return std::nullopt;
  return static_cast<float>(v);
}

}  // namespace

json Question::to_json() const {
  json q = json::object();
  if (const auto* n = std::get_if<Noul>(&body)) {
    // With just one criterion given, the other is sent as null; with neither, the criteria key is
    // left out.
    if (n->if_true || n->if_false) {
      q["criteria"] = {{"false", n->if_false ? json(*n->if_false) : json(nullptr)},
                       {"true", n->if_true ? json(*n->if_true) : json(nullptr)}};
    }
    q["instructions"] = n->text;
    q["type"] = "noul";
  } else {
    const auto& c = std::get<Choice>(body);
    auto options = c.options;
    // The stable sort keeps options with the same key in their given order, so the later label
    // overwrites the earlier: ("a","x"), ("a","y") ends as "y".
    std::stable_sort(options.begin(), options.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    json criteria = json::object();
    for (const auto& [key, label] : options) criteria[key] = label;  // the last one stays
    q["criteria"] = std::move(criteria);
    q["instructions"] = c.text;
    q["type"] = "choice";
  }
  return q;
}

// The checks run from connection to content: key and model first, then the number of questions,
// the state, and each question. The first failure is returned and no partial request leaves the
// function.
std::expected<wire::Request, AiError> request(const ProviderConfig& config,
                                              const std::optional<std::string>& key,
                                              const json& state,
                                              const std::vector<Question>& questions) {
  if (!key || key->empty() || !wire::usable_key(*key)) {
    return std::unexpected(AiError::not_connected());
  }
  if (zelto_base::text::blank(config.model)) return std::unexpected(AiError::not_connected());
  if (questions.empty()) return std::unexpected(AiError::too_large("no questions"));
  // Limits are inclusive, so a string of exactly kMaxStateString bytes passes. Checking single
  // strings before the whole state gives the more precise error.
  if (const auto longest = longest_string(state); longest > kMaxStateString) {
    return std::unexpected(AiError::too_large("state string " + std::to_string(longest) + " > " +
                                              std::to_string(kMaxStateString) + " bytes"));
  }
  if (const auto size = wire::dump(state).size(); size > kMaxState) {
    return std::unexpected(AiError::too_large("state " + std::to_string(size) + " > " +
                                              std::to_string(kMaxState) + " bytes"));
  }
  json asked = json::object();
  for (const auto& q : questions) {
    const std::string& text =
        std::visit([](const auto& b) -> const std::string& { return b.text; }, q.body);
    // Question text is limited in characters, while the state limits count bytes, so non-Latin
    // text is not penalised here.
    if (zelto_base::text::blank(text) || zelto_base::text::char_count(text) > kMaxQuestionChars) {
      return std::unexpected(AiError::too_large("question " + q.id + ": instructions"));
    }
    if (const auto* c = std::get_if<Choice>(&q.body)) {
      const bool bad_key = std::any_of(c->options.begin(), c->options.end(), [](const auto& o) {
        return zelto_base::text::blank(o.first);
      });
      if (c->options.empty() || c->options.size() > kMaxOptions || bad_key) {
        return std::unexpected(AiError::too_large("question " + q.id + ": options"));
      }
    }
    // Questions are keyed by id, so ids must be unique within a call; a repeated one would replace
    // the earlier question.
    asked[q.id] = q.to_json();
  }

  wire::Request r;
  r.url = wire::trim_base(config.base_url) + std::string(spec(config.kind).path);
  // The key goes into the header alone, not into the body or the error texts.
  r.headers = {{"content-type", "application/json"},
               {"accept", "application/json"},
               {"authorization", "Bearer " + *key}};
  r.body = {{"model", config.model}, {"questions", std::move(asked)}, {"state", state}};
  return r;
}

// A reply without an "answers" object gives an empty map, not an error.
std::map<std::string, Answer> answers(const json& reply) {
  std::map<std::string, Answer> out;
  if (!reply.is_object()) return out;
  auto all = reply.find("answers");
  if (all == reply.end() || !all->is_object()) return out;
  for (const auto& [id, value] : all->items()) {
    if (!value.is_object()) continue;
    auto type = value.find("type");
    if (type == value.end() || !type->is_string()) continue;
    Answer a;
    if (*type == "choice") {
      auto choice = value.find("choice");
      if (choice == value.end() || !choice->is_string()) continue;
      a.kind = Answer::Kind::choice;
      a.choice = choice->get<std::string>();
      auto confidence = value.find("confidence");
      // A choice still counts without a usable confidence and gets 0, the lowest value. A noul
      // answer has nothing but its number, so it is dropped when that is missing or outside 0 to
      // 1.
      a.confidence = unit_number(confidence == value.end() ? nullptr : &*confidence).value_or(0.0F);
    } else if (*type == "noul") {
      auto noul = value.find("noul");
      auto p = unit_number(noul == value.end() ? nullptr : &*noul);
      if (!p) continue;
      a.kind = Answer::Kind::noul;
      a.probability = *p;
    } else {
      continue;
    }
    out.insert_or_assign(id, std::move(a));
  }
  return out;
}

}  // namespace zelto_ai::qiv
