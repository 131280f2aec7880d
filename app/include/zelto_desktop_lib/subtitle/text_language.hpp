// The language of a subtitle whose name names none, guessed from the scripts of its text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::subtitle {

// At most this much of a subtitle is read for the guess.
inline constexpr std::size_t kGuessBytes = 16384;

// "ja", "ko", "zh", "th", "ar", "he" or "el" from the characters of `text` (UTF-8): kana
// with at most four times as many ideographs is Japanese; otherwise the script with the
// most characters, a tie going to the later one in that order. A script needs at least
// 20 characters to count.
std::optional<std::string> language_of_text(std::string_view text);

// language_of_text of the decoded first kGuessBytes of a regular file; none when it
// cannot be read. A FIFO or device is never opened for reading.
std::optional<std::string> text_language(std::string_view path);

}  // namespace zelto_desktop_lib::subtitle
