#include "QtTextMetrics.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace stage {

QFont qtFont(const Font& font)
{
    QFont f;
    // Points of the Stage are logical pixels.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.size))));
    switch (font.weight) {
    case FontWeight::regular: f.setWeight(QFont::Normal); break;
    case FontWeight::medium: f.setWeight(QFont::Medium); break;
    case FontWeight::semibold: f.setWeight(QFont::DemiBold); break;
    case FontWeight::bold: f.setWeight(QFont::Bold); break;
    case FontWeight::heavy: f.setWeight(QFont::ExtraBold); break;
    }
    return f;
}

std::vector<QtTextLine> layoutText(const QString& text, const QFont& font, double maxWidth, bool wraps, Size* size)
{
    std::vector<QtTextLine> out;
    double y = 0, widest = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(wraps && std::isfinite(maxWidth) ? std::clamp(maxWidth, 1.0, 1.0e6) : 1.0e6);
            line.setLeadingIncluded(true);
            const double ascent = line.ascent();
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            while (piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
            const double width = line.naturalTextWidth();
            out.push_back({piece, QPointF(0, y + ascent), width});
            widest = std::max(widest, width);
            y += line.height();
        }
        layout.endLayout();
    }
    if (size)
        *size = {widest, y};
    return out;
}

Size QtTextMetrics::measure(std::string_view text, const Font& font, double maxWidth) const
{
    if (text.empty())
        return {0, 0};
    Size size;
    layoutText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), qtFont(font), maxWidth, true, &size);
    return size;
}

}  // namespace stage
