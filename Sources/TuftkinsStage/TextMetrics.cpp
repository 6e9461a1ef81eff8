#include "TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {

// Code points of UTF-8 text; continuation bytes are not counted.
std::size_t codePoints(std::string_view s)
{
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

// The byte length of the first `n` code points of `s`.
std::size_t prefixBytes(std::string_view s, std::size_t n)
{
    std::size_t i = 0, seen = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == n)
                return i;
            ++seen;
        }
        ++i;
    }
    return s.size();
}

}  // namespace

std::vector<std::string> FixedTextMetrics::lines(std::string_view text, const Font& font, double maxWidth) const
{
    const double w = std::max(advance_ * font.size, 1e-9);
    // An unlimited (or nonsensical) width keeps each paragraph on one line.
    const double fit = maxWidth / w + 1e-9;
    const std::size_t perLine =
        std::isfinite(fit) && fit < 1e9 ? std::max<std::size_t>(1, static_cast<std::size_t>(std::max(fit, 0.0)))
                                        : static_cast<std::size_t>(1e9);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        auto flush = [&] {
            out.push_back(line);
            line.clear();
        };
        while (!paragraph.empty()) {
            const std::size_t space = paragraph.find(' ');
            std::string_view word = paragraph.substr(0, space);
            paragraph = space == std::string_view::npos ? std::string_view{} : paragraph.substr(space + 1);
            const std::size_t used = codePoints(line);
            const std::size_t need = codePoints(word) + (line.empty() ? 0 : 1);
            if (used + need <= perLine) {
                if (!line.empty())
                    line += ' ';
                line += word;
                continue;
            }
            if (!line.empty())
                flush();
            // A word longer than a line is cut.
            while (codePoints(word) > perLine) {
                const std::size_t bytes = prefixBytes(word, perLine);
                line = std::string(word.substr(0, bytes));
                flush();
                word = word.substr(bytes);
            }
            line = std::string(word);
        }
        flush();
        if (end == text.size())
            break;
        start = end + 1;
    }
    return out;
}

Size FixedTextMetrics::measure(std::string_view text, const Font& font, double maxWidth) const
{
    if (text.empty())
        return {0, 0};
    const std::vector<std::string> all = lines(text, font, maxWidth);
    std::size_t widest = 0;
    for (const std::string& l : all)
        widest = std::max(widest, codePoints(l));
    return {static_cast<double>(widest) * advance_ * font.size,
            static_cast<double>(all.size()) * lineHeight_ * font.size};
}

}  // namespace stage
