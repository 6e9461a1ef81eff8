#pragma once
// Text measured and laid out with Qt fonts: the system font at a size in
// points (one point is one logical pixel), broken into lines the way the
// compositor draws them.

#include "TextMetrics.h"

#include <QFont>
#include <QPointF>
#include <QString>

#include <vector>

namespace stage {

QFont qtFont(const Font& font);

struct QtTextLine {
    QString text;
    QPointF baseline;  // left end of the baseline, y down from the top of the text
    double width = 0;
};

// Lines no wider than `maxWidth` when `wraps` (else one line per paragraph),
// placed from the top; `size` receives the widest line and the total height.
std::vector<QtTextLine> layoutText(const QString& text, const QFont& font, double maxWidth, bool wraps, Size* size);

class QtTextMetrics final : public TextMetrics {
public:
    Size measure(std::string_view text, const Font& font, double maxWidth) const override;
};

}  // namespace stage
