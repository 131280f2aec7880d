/*
 * Reduces each catalogue file to a map from message id to argument names and compares the maps
 * with the English one. Problems are gathered in one list, so a single run shows the faults of all
 * languages.
 */
#include "catalogue_check.hpp"

#include "zelto_i18n/catalogue.hpp"
#include "zelto_i18n/fluent.hpp"

#include <map>
#include <optional>

namespace zelto_i18n::testing {
namespace {

using ArgMap = std::map<std::string, std::vector<std::string>>;  // id -> argument names

// Gives no map when the text does not parse. A duplicate id adds a problem but still returns the
// map, so the comparison goes on.
std::optional<ArgMap> read(Locale locale, const std::string& text,
                           std::vector<std::string>& problems) {
  const std::string code(locale.code());
  auto res = fluent::parse(text);
  if (!res) {
    for (const auto& e : res.error()) problems.push_back(code + ": " + e);
    return std::nullopt;
  }
  ArgMap args;
  for (const auto& m : res->messages) {
    std::vector<std::string> names;
    // Names are sorted within the value and within each attribute, then strung together in file
    // order, so attributes must come in the same order as in English to compare equal.
    if (m.value) names = fluent::variables(*m.value);
    for (const auto& [attr, pattern] : m.attributes) {
      for (auto& n : fluent::variables(pattern)) names.push_back(std::move(n));
    }
    args[m.id] = std::move(names);
  }
  // Moves the resource away, so it has to come after the loop that reads the messages.
  if (auto b = fluent::Bundle::make(locale, std::move(*res)); !b) {
    problems.push_back(code + ": " + b.error());
  }
  return args;
}

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
  return "[" + out + "]";
}

}  // namespace

std::vector<std::string> check_catalogue(const std::array<std::string, 8>& files) {
  std::vector<std::string> problems;
  std::array<std::optional<ArgMap>, 8> maps;
  for (Locale l : Locale::all()) maps[l.index()] = read(l, files[l.index()], problems);
  const auto& english = maps[Locale(Locale::English).index()];
  // Without English there is nothing to compare with; the parse faults found so far are the
  // result.
  if (!english) return problems;
  for (Locale l : Locale::all()) {
    const auto& mine = maps[l.index()];
    // A file that did not parse is skipped, or each English id would be reported as missing from
    // it.
    if (l == Locale::English || !mine) continue;
    const std::string code(l.code());
    for (const auto& [id, args] : *english) {
      const auto it = mine->find(id);
      if (it == mine->end()) {
        problems.push_back(code + ": missing " + id);
      } else if (it->second != args) {
        problems.push_back(code + ": " + id + " uses " + joined(it->second) + ", English " +
                           joined(args));
      }
    }
    // The loop above finds ids missing from this language; this one finds ids that English lacks.
    for (const auto& [id, args] : *mine) {
      if (!english->contains(id)) problems.push_back(code + ": not in English " + id);
    }
  }
  return problems;
}

std::array<std::string, 8> carried_files() {
  std::array<std::string, 8> files;
  for (Locale l : Locale::all()) files[l.index()] = std::string(catalogue_file(l));
  return files;
}

}  // namespace zelto_i18n::testing
