#include "Renderers/Eco/PorchPostcards.h"

#include "PorchArt.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace PorchArt {

namespace {

QColor rgba(double r, double g, double b, double a)
{
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

QFont systemFont(double size, bool semibold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(size);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    return font;
}

// The panel is laid out with y up from its bottom-left corner; Qt draws with y down.
QRectF flipped(double x, double y, double w, double h, double H)
{
    return {x, H - y - h, w, h};
}

// A card's text is the user's plain text: never markup, one line, cut with an ellipsis.
void drawText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment align)
{
    p.setFont(font);
    p.setPen(colour);
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = p.fontMetrics().elidedText(line, Qt::ElideRight, static_cast<int>(std::floor(rect.width())));
    p.drawText(rect, static_cast<int>(align | Qt::AlignTop | Qt::TextSingleLine), shown);
}

}  // namespace

std::shared_ptr<const Image> postcards(std::span<const Postcard> cards, double now, double scale)
{
    if (cards.empty() || !(scale > 0) || scale > 8)
        return nullptr;
    const std::size_t n = std::min<std::size_t>(cards.size(), 4);
    const std::span<const Postcard> shown = cards.subspan(cards.size() - n);
    const double H = postcardsHeight(static_cast<int>(n));
    const int pw = static_cast<int>(std::lround(postcardsWidth * scale));
    const int ph = static_cast<int>(std::lround(H * scale));
    QImage bitmap(pw, ph, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return nullptr;
    // One point is one pixel before the scale: fonts are sized in points at 72 dots per inch.
    bitmap.setDotsPerMeterX(2835);
    bitmap.setDotsPerMeterY(2835);
    bitmap.fill(Qt::transparent);
    {
        QPainter p(&bitmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);

        const QColor paper = rgba(0.96, 0.93, 0.86, 0.97), border = rgba(0.79, 0.63, 0.35, 1),
                     separator = rgba(0.79, 0.63, 0.35, 0.45), stamp = rgba(0.42, 0.70, 0.36, 1),
                     stampPicture = rgba(0.85, 0.95, 0.70, 1), stampEdge = rgba(1, 1, 1, 0.9),
                     ink = rgba(0.5, 0.4, 0.3, 1), project = rgba(0.29, 0.20, 0.13, 1);

        QPainterPath card;
        card.addRoundedRect(flipped(1, 1, 270, H - 2, H), 9, 9);
        p.fillPath(card, paper);
        QPainterPath edge;
        edge.addRoundedRect(flipped(1.75, 1.75, 268.5, H - 3.5, H), 8.5, 8.5);
        p.strokePath(edge, QPen(border, 1.5));

        const QRectF stampRect = flipped(244, H - 30, 18, 20, H);
        p.fillRect(stampRect, stamp);
        QPen dashed(stampEdge, 1);
        dashed.setDashPattern({2, 1.5});
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRect(stampRect.adjusted(1.5, 1.5, -1.5, -1.5));
        p.setPen(Qt::NoPen);
        p.setBrush(stampPicture);
        p.drawEllipse(QRectF(stampRect.center().x() - 4, stampRect.center().y() - 6, 8, 12));

        const auto unread = std::count_if(cards.begin(), cards.end(), [](const Postcard& c) { return !c.read; });
        const QString title = unread == 0 ? QStringLiteral("Postcards")
                                          : QStringLiteral("Postcards · %1 new").arg(static_cast<qlonglong>(unread));
        drawText(p, flipped(10, H - 25, 228, 15, H), title, systemFont(11, true), ink, Qt::AlignLeft);

        for (std::size_t i = 0; i < n; ++i) {
            const Postcard& c = shown[i];
            const double y = H - 32 - 36.0 * static_cast<double>(i);
            if (i > 0) {
                p.setPen(QPen(separator, 1));
                p.drawLine(QPointF(10, H - (y + 2)), QPointF(262, H - (y + 2)));
            }
            if (!c.read) {
                p.setPen(Qt::NoPen);
                p.setBrush(stamp);
                p.drawEllipse(flipped(10, y - 12, 6, 6, H));
            }
            drawText(p, flipped(20, y - 16, 182, 16, H), QString::fromStdString(c.project), systemFont(12, true),
                     project, Qt::AlignLeft);
            drawText(p, flipped(204, y - 15, 58, 15, H), QString::fromStdString(ago(now - c.at)), systemFont(10.5, false),
                     ink, Qt::AlignRight);
            drawText(p, flipped(20, y - 32, 242, 15, H), QString::fromStdString(c.text), systemFont(11, false), ink,
                     Qt::AlignLeft);
        }
    }
    const QImage argb = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph));
    for (int y = 0; y < ph; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
        std::copy(line, line + pw, pixels.begin() + static_cast<std::ptrdiff_t>(y) * pw);
    }
    return Image::make(pw, ph, std::move(pixels));
}

}  // namespace PorchArt
