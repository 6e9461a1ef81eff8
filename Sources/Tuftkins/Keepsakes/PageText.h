#pragma once
// What the local keepsake pages share: outside text made safe for HTML and
// pictures carried inline, so a page needs nothing from elsewhere.

#include <QImage>

#include <cstdint>
#include <string>
#include <string_view>

namespace PageText {

// "&", "<" and ">" as entities (in that order); quotes are left alone.
std::string escaped(std::string_view text);
// As `escaped`, and both quotes too: safe inside an attribute's value.
std::string attributeEscaped(std::string_view text);
// "data:image/png;base64,..." of the picture; empty when it cannot be encoded.
std::string pngAddress(const QImage& picture);
// The count and the word, with `plural` appended unless the count is 1.
std::string counted(std::int64_t count, std::string_view word, std::string_view plural = "s");

}  // namespace PageText
