// The catalogue files as carried in the executable.
#pragma once

#include "zelto_i18n/locale.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zelto_i18n {

// The text of locales/<code>/main.ftl as it was at build time.
std::string_view catalogue_file(Locale locale);

// The ids a file defines, in file order: every line that starts with an ASCII letter and
// holds " =" gives the trimmed text before its first " =".
std::vector<std::string> message_ids(std::string_view file_text);

}  // namespace zelto_i18n
