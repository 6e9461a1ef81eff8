#include "Companion/SessionRecap.h"

#include "BonsaiArt.h"
#include "Keepsakes/KeepsakeFiles.h"
#include "Renderers/Bonsai/BonsaiFX.h"
#include "Renderers/Bonsai/BonsaiText.h"

#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace {

// Written into every card, so that a later card of the same name knows the
// file is ours to replace.
constexpr const char* recapMarkKey = "Software";
constexpr const char* recapMark = "Tuftkins session recap";

struct RecapPalette {
    QColor top;
    QColor bottom;
    QColor ink;
};

RecapPalette recapPalette(bool night)
{
    if (night)
        return {QColor::fromRgbF(0.08f, 0.10f, 0.24f), QColor::fromRgbF(0.22f, 0.16f, 0.36f), QColor(Qt::white)};
    return {QColor::fromRgbF(0.93f, 0.96f, 0.99f), QColor::fromRgbF(0.99f, 0.94f, 0.86f),
            QColor::fromRgbF(0.12f, 0.14f, 0.22f)};
}

QColor recapColour(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                            static_cast<float>(a));
}

std::string recapPlural(std::int64_t n) { return n == 1 ? "" : "s"; }

std::int64_t recapTotalEdits(const SessionRecord& r)
{
    std::int64_t sum = 0;
    for (const auto& m : r.minutes)
        sum += m.edits;
    return sum;
}

std::int64_t recapTotalTools(const SessionRecord& r)
{
    std::int64_t sum = 0;
    for (const auto& m : r.minutes)
        sum += m.tools;
    return sum;
}

QImage recapQImage(const Image& image)
{
    QImage out(image.width(), image.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = image.pixel(x, y);
    }
    return out;
}

struct RecapTree {
    QImage image;
    BonsaiArt::Point anchor;
    double potHeight = 0;
};

std::optional<RecapTree> recapTree(const std::optional<Bonsai>& tree, double at, const SessionRecapCard::Look& look)
{
    if (!tree)
        return std::nullopt;
    const BonsaiLayout layout = BonsaiGeometry::layout(*tree);
    const BonsaiArt::Painted painted = BonsaiArt::image(BonsaiFX::artTree(*tree), BonsaiFX::artLayout(layout), 1,
                                                        look.month, look.night, tree->ageDays(at));
    if (!painted.image || painted.image->isEmpty())
        return std::nullopt;
    return RecapTree{recapQImage(*painted.image), painted.anchor, layout.potHeight};
}

// Draws in the card's own frame: pixels from the bottom-left, y up.
class RecapCanvas {
public:
    RecapCanvas(QImage& image, const RecapPalette& palette) : painter_(&image), palette_(palette)
    {
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter_.setRenderHint(QPainter::Antialiasing, true);
        painter_.setRenderHint(QPainter::TextAntialiasing, true);
    }

    static double flip(double y, double h) { return SessionRecapCard::height - y - h; }

    void fill(double x, double y, double w, double h, const QColor& colour)
    {
        painter_.fillRect(QRectF(x, flip(y, h), w, h), colour);
    }

    void circle(double x, double y, double d, const QColor& colour)
    {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(colour);
        painter_.drawEllipse(QRectF(x, flip(y, d), d, d));
    }

    // The image `times` magnified with its lower-left corner at (x, y).
    void picture(const QImage& image, double x, double y, double times, double alpha = 1)
    {
        const double w = image.width() * times;
        const double h = image.height() * times;
        painter_.setOpacity(alpha);
        painter_.drawImage(QRectF(x, flip(y, h), w, h), image);
        painter_.setOpacity(1);
    }

    static QFont font(double size, QFont::Weight weight, bool mono)
    {
        // The system's sans font; its digits are already of one width, so
        // the monospaced numbers need no font of their own.
        QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        (void)mono;
        f.setPixelSize(static_cast<int>(size));
        f.setWeight(weight);
        return f;
    }

    double width(const QString& text, const QFont& f) const { return QFontMetricsF(f).horizontalAdvance(text); }

    // (x, y) is the lower-left of the text's line box (or its lower middle
    // when centred).
    void text(const QString& text, double x, double y, double size, QFont::Weight weight, double alpha, bool mono,
              bool centred)
    {
        const QFont f = font(size, weight, mono);
        const QFontMetricsF metrics(f);
        if (centred)
            x -= metrics.horizontalAdvance(text) / 2;
        QColor ink = palette_.ink;
        ink.setAlphaF(static_cast<float>(alpha));
        painter_.setFont(f);
        painter_.setPen(ink);
        painter_.drawText(QPointF(x, SessionRecapCard::height - (y + metrics.descent())), text);
    }

    QPainter& painter() { return painter_; }

private:
    QPainter painter_;
    RecapPalette palette_;
};

std::string recapTime(double seconds, const char* format)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)), Qt::LocalTime);
    return QLocale::c().toString(when, QString::fromLatin1(format)).toStdString();
}

bool recapIsOurs(const std::filesystem::path& file)
{
    QImageReader reader(QString::fromStdString(file.string()));
    return reader.format() == "png" && reader.text(QString::fromLatin1(recapMarkKey)) == QString::fromLatin1(recapMark);
}

}  // namespace

std::vector<SessionRecapCard::Row> SessionRecapCard::rows(const SessionRecord& r)
{
    const std::int64_t edits = recapTotalEdits(r);
    const auto tasks = static_cast<std::int64_t>(r.tasks.size());
    const auto passed = static_cast<std::int64_t>(r.testsPassed.size());
    const auto failed = static_cast<std::int64_t>(r.testsFailed.size());
    const std::int64_t tools = recapTotalTools(r);
    std::vector<Row> out;
    out.push_back({edits, "file edit" + recapPlural(edits) + " · a leaf each"});
    out.push_back({tasks, "task" + recapPlural(tasks) + " finished · a flower each"});
    if (passed >= 1)
        out.push_back({passed, "green test run" + recapPlural(passed) + " · golden fruit"});
    if (failed >= 1)
        out.push_back({failed, "test run" + recapPlural(failed) + " that failed first"});
    if (r.helpers >= 1)
        out.push_back({r.helpers, "subagent" + recapPlural(r.helpers) + " helped"});
    if (tools >= 1)
        out.push_back({tools, "other tool call" + recapPlural(tools) + " (reads, searches, commands)"});
    if (r.attention >= 1)
        out.push_back({r.attention, "time" + recapPlural(r.attention) + " Claude waited for you"});
    return out;
}

std::string SessionRecapCard::fileName(const std::string& project, double started)
{
    // The name stays one plain file inside the Sessions folder whatever the
    // project is called.
    return "Session " + BonsaiText::safeFileName(project) + " " + recapTime(started, "yyyy-MM-dd HH.mm") + ".png";
}

std::optional<QImage> SessionRecapCard::render(const SessionRecord& record, const std::optional<Bonsai>& after,
                                               const Look& look)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    const RecapPalette palette = recapPalette(look.night);
    {
        QPainter bg(&image);
        QLinearGradient gradient(0, 0, 0, height);
        gradient.setColorAt(0, palette.top);
        gradient.setColorAt(1, palette.bottom);
        bg.fillRect(image.rect(), gradient);
    }
    RecapCanvas card(image, palette);

    const std::int64_t session = after ? after->sessions : (record.before ? record.before->sessions : 0) + 1;
    card.text(QString::fromStdString(record.project + " · session " + std::to_string(session)), 56, 583, 36,
              QFont::Black, 1, false, false);
    const std::string length = SessionRecord::duration(record.length(look.now));
    card.text(QString::fromStdString(recapTime(record.started, "ddd d MMM, HH:mm") + " · " + length +
                                     " with Claude Code"),
              58, 551, 18, QFont::DemiBold, 0.8, false, false);

    const auto before = recapTree(record.before, record.started, look);
    const auto later = recapTree(after, look.now, look);
    double s = 3;
    if (const auto* sized = later ? &*later : before ? &*before : nullptr) {
        const double fit = std::floor(std::min(330.0 / sized->image.width(), 300.0 / sized->image.height()));
        s = std::clamp(fit, 2.0, 5.0);
    }

    if (const auto shelf = BonsaiArt::bracket(190, false))
        card.picture(recapQImage(*shelf), 56, 236 - 3.0 * shelf->height(), 3);

    const auto place = [&](const RecapTree& tree, double midX, double alpha) {
        const double w = tree.image.width() * s;
        const double h = tree.image.height() * s;
        card.picture(tree.image, midX - tree.anchor.x * w, 234 + tree.potHeight * s / 3 - tree.anchor.y * h, s,
                     alpha);
    };
    if (before) {
        place(*before, 170, 0.85);
        card.text("before", 170, 184, 13, QFont::Bold, 0.6, false, true);
    } else {
        card.text("planted this session", 170, 184, 13, QFont::Bold, 0.6, false, true);
    }

    {
        QColor arrow = palette.ink;
        arrow.setAlphaF(0.45f);
        QPen pen(arrow, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        QPainter& p = card.painter();
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const auto at = [](double x, double y) { return QPointF(x, height - y); };
        p.drawLine(at(300, 300), at(345, 300));
        QPainterPath head;
        head.moveTo(at(333, 312));
        head.lineTo(at(345, 300));
        head.lineTo(at(333, 288));
        p.drawPath(head);
    }

    if (later) {
        place(*later, 470, 1);
        card.text("after", 470, 184, 13, QFont::Bold, 0.6, false, true);
    }

    const std::vector<Row> numbers = rows(record);
    for (std::size_t k = 0; k < numbers.size() && k < 6; ++k) {
        const double dy = 46.0 * static_cast<double>(k);
        card.text(QString::number(numbers[k].number), 700, 485 - dy, 30, QFont::Bold, 1, true, false);
        card.text(QString::fromStdString(numbers[k].caption), 800, 493 - dy, 16, QFont::Medium, 0.78, false, false);
    }

    // The chart: one bar a minute, edits inside, failures as a red foot.
    const auto minutes = static_cast<double>(record.minutes.size());
    const double step = minutes > 0 ? 1088 / minutes : 1088;
    {
        QColor base = palette.ink;
        base.setAlphaF(0.08f);
        card.fill(56, 62, 1088, 2, base);
    }
    std::int64_t peak = 1;
    for (const auto& m : record.minutes)
        peak = std::max(peak, m.edits + m.tools);
    const double barWidth = std::max(1.0, step - 1);
    for (std::size_t i = 0; i < record.minutes.size(); ++i) {
        const auto& m = record.minutes[i];
        const std::int64_t a = m.edits + m.tools;
        if (a <= 0 && m.fails <= 0)
            continue;
        const double x = 56 + static_cast<double>(i) * step + 0.5;
        const double h = std::max(3.0, static_cast<double>(a) * 64 / static_cast<double>(peak));
        card.fill(x, 64, barWidth, h, recapColour(0.45, 0.72, 0.35, 0.5));
        const double editPart = a == 0 ? 0 : h * static_cast<double>(m.edits) / static_cast<double>(a);
        card.fill(x, 64, barWidth, editPart, recapColour(0.36, 0.71, 0.27));
        if (m.fails >= 1)
            card.fill(x, 64, barWidth, 3, recapColour(0.9, 0.35, 0.3, 0.9));
    }
    const QColor failedColour = recapColour(0.9, 0.35, 0.3);
    const QColor passedColour = recapColour(1, 0.78, 0.3);
    const QColor taskColour = recapColour(1, 0.55, 0.75);
    const auto markX = [&](std::int64_t minute) { return 56 + (static_cast<double>(minute) + 0.5) * step; };
    for (const std::int64_t m : record.testsFailed)
        card.circle(markX(m) - 3.5, 132, 7, failedColour);
    for (const std::int64_t m : record.testsPassed)
        card.circle(markX(m) - 4.5, 132, 9, passedColour);
    for (const std::int64_t m : record.tasks)
        card.circle(markX(m) - 4.5, 142, 9, taskColour);

    card.text("start", 56, 44, 11, QFont::DemiBold, 0.55, false, false);
    {
        const QString text = QString::fromStdString(length);
        const double w = card.width(text, RecapCanvas::font(11, QFont::DemiBold, false));
        card.text(text, 1144 - w, 44, 11, QFont::DemiBold, 0.55, false, false);
    }

    const QString legend = QStringLiteral("edits per minute  ·  ● task finished  ● tests green  ● tests failed");
    card.text(legend, 56, 156, 11, QFont::DemiBold, 0.5, false, false);
    const QFont legendFont = RecapCanvas::font(11, QFont::DemiBold, false);
    const std::pair<QString, QColor> glyphs[] = {
        {QStringLiteral("edits per minute  ·  "), taskColour},
        {QStringLiteral("edits per minute  ·  ● task finished  "), passedColour},
        {QStringLiteral("edits per minute  ·  ● task finished  ● tests green  "), failedColour},
    };
    for (const auto& [prefix, colour] : glyphs) {
        const double w = card.width(prefix, legendFont);
        card.fill(56 + w - 1, 156, 11, 14, palette.bottom);
        card.circle(56 + w, 159, 8, colour);
    }

    {
        // The system's sans font may be wider than the card allows for: the
        // footer then moves left to stay whole, in line with the chart's end.
        const QString footer = QStringLiteral("Grown by my Claude Code sessions  ·  Tuftkins");
        const double w = card.width(footer, RecapCanvas::font(13, QFont::DemiBold, false));
        card.text(footer, std::min(870.0, 1144 - w), 18, 13, QFont::DemiBold, 0.5, false, false);
    }
    return image;
}

std::optional<std::filesystem::path> SessionRecapCard::make(const SessionRecord& record,
                                                            const std::optional<Bonsai>& after, const Look& look,
                                                            const std::filesystem::path& folder)
{
    std::optional<QImage> image = render(record, after, look);
    if (!image)
        return std::nullopt;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);

    // A file of that name that we did not make (or that is not a plain file)
    // stays as it is: the card moves to the next free name.
    const auto file = KeepsakeFiles::ourOrFreeName(folder / fileName(record.project, record.started), recapIsOurs);
    if (!file)
        return std::nullopt;

    image->setText(QString::fromLatin1(recapMarkKey), QString::fromLatin1(recapMark));
    QSaveFile out(QString::fromStdString(file->string()));
    if (!out.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&out, "png");
    if (!writer.write(*image) || !out.commit())
        return std::nullopt;
    return *file;
}

std::filesystem::path SessionRecapCard::picturesFolder(const std::filesystem::path& home)
{
    return KeepsakeFiles::userFolder(home, "PICTURES", "Pictures");
}
