#pragma once
// The one rule for every text from outside that a speech bubble shows.

#include <optional>
#include <string>

namespace SpeechText {
// Longest bubble text, in user-perceived characters.
inline constexpr int maxLength = 120;

// Plus signs become spaces and percent escapes are decoded (the text stays
// undecoded when an escape is broken); control and format characters and
// whitespace become single spaces, runs collapse and both ends are trimmed;
// a longer text is cut to 119 characters and an ellipsis. Nothing is left of
// a text that has no visible character.
std::optional<std::string> clean(const std::optional<std::string>& text);
}  // namespace SpeechText
