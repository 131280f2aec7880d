// Every record that has a reader, by its type name: reads JSON text and gives the record
// written again in the compact form, or the reader's error text.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zelto_desktop_lib {

using RecordDecoder = std::function<std::expected<std::string, std::string>(std::string_view)>;

std::map<std::string, RecordDecoder, std::less<>> record_decoders();

}  // namespace zelto_desktop_lib
