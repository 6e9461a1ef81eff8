#pragma once
// Measuring text, for layouts such as a speech bubble that wraps at a width.
// The application measures with real fonts (the Qt side of the Stage); tests
// and headless tools use the fixed metrics below, which need no fonts.

#include "Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace stage {

enum class FontWeight { regular, medium, semibold, bold, heavy };

// The system font at a size in points.
struct Font {
    double size = 13;
    FontWeight weight = FontWeight::regular;
    bool operator==(const Font&) const = default;
};

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // The size of the text laid out in lines no wider than `maxWidth`
    // (breaking at spaces, and inside a word longer than a line), with the
    // font's leading: the width of the widest line and the height of all lines.
    virtual Size measure(std::string_view text, const Font& font, double maxWidth) const = 0;
};

// Every character (UTF-8 code point) is `advance` × size wide and every line
// `lineHeight` × size high; breaks at spaces and line feeds.
class FixedTextMetrics final : public TextMetrics {
public:
    explicit FixedTextMetrics(double advance = 0.5, double lineHeight = 1.25)
        : advance_(advance), lineHeight_(lineHeight)
    {
    }
    Size measure(std::string_view text, const Font& font, double maxWidth) const override;
    // The lines the text breaks into, for checks in tests.
    std::vector<std::string> lines(std::string_view text, const Font& font, double maxWidth) const;

private:
    double advance_;
    double lineHeight_;
};

}  // namespace stage
