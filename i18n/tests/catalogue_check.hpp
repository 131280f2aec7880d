// Compares the eight catalogue files with one another.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zelto_i18n::testing {

// Every file must parse and build a bundle, define exactly the ids of the English file,
// and name the same arguments in each message as English does. One line per problem,
// beginning with the locale's code.
std::vector<std::string> check_catalogue(const std::array<std::string, 8>& files);

// The carried files, in locale order.
std::array<std::string, 8> carried_files();

}  // namespace zelto_i18n::testing
