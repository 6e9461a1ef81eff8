// The real Tesseract reader on a picture with known lines of text. Drawing
// text needs the GUI application: these run in a process of their own.

#include "GuiTestApp.h"
#include "Sensing/ScreenText.h"
#include "Sensing/TesseractReader.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The threads of this process now.
std::size_t threadCount()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

struct DrawnLine {
    QString text;
    QRect box;  // where the ink of the line lies, roughly
};

// Dark text on a light window, large and clear, as a terminal shows it.
ScreenText::GreyPicture drawLines(const std::vector<QString>& texts, std::vector<DrawnLine>& drawn)
{
    QImage image(900, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    int baseline = 150;
    for (const QString& text : texts) {
        painter.drawText(40, baseline, text);
        drawn.push_back({text, metrics.tightBoundingRect(text).translated(40, baseline)});
        baseline += 120;
    }
    painter.end();
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ScreenText::GreyPicture picture{grey.width(), grey.height(), {}};
    picture.pixels.resize(static_cast<std::size_t>(grey.width()) * static_cast<std::size_t>(grey.height()));
    for (int row = 0; row < grey.height(); ++row)
        std::memcpy(picture.pixels.data() + static_cast<std::size_t>(row) * grey.width(), grey.constScanLine(row),
                    static_cast<std::size_t>(grey.width()));
    return picture;
}

TEST(TesseractReading, KnownLinesAreFoundWhereTheyWereDrawn)
{
    GuiTestApp gui;
    std::string whyNot;
    const auto reader = TesseractReader::open(whyNot);
    if (!reader)
        GTEST_SKIP() << "Tesseract's English language data is missing (install tesseract-ocr-eng): " << whyNot;

    std::vector<DrawnLine> drawn;
    const auto picture =
        drawLines({"Creatures walk along lines", "of text inside windows", "Moss grows slowly"}, drawn);
    const std::size_t threadsBefore = threadCount();
    const std::vector<ScreenText::LineBox> lines = reader->lines(picture);
    EXPECT_EQ(threadCount(), threadsBefore) << "the engine read on the calling thread alone";
    ASSERT_EQ(lines.size(), drawn.size());
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        const QRect& ink = drawn[k].box;
        EXPECT_NEAR(lines[k].left, ink.left(), 6) << drawn[k].text.toStdString();
        EXPECT_NEAR(lines[k].top, ink.top(), 6) << drawn[k].text.toStdString();
        EXPECT_NEAR(lines[k].width, ink.width(), 12) << drawn[k].text.toStdString();
        EXPECT_NEAR(lines[k].height, ink.height(), 8) << drawn[k].text.toStdString();
    }

    // Read twice with one reader: the worker keeps it for the whole run.
    EXPECT_EQ(reader->lines(picture), lines);

    // The lines become places to stand just above the text.
    const auto spans = ScreenText::standableSpans(lines, picture.height);
    ASSERT_EQ(spans.size(), drawn.size());
    EXPECT_NEAR(spans[0].fromTop, drawn[0].box.top() - 3, 6);
}

TEST(TesseractReading, ABlankPictureHasNoLinesAndAnEmptyOneIsRefused)
{
    std::string whyNot;
    const auto reader = TesseractReader::open(whyNot);
    if (!reader)
        GTEST_SKIP() << "Tesseract's English language data is missing (install tesseract-ocr-eng): " << whyNot;
    ScreenText::GreyPicture blank{300, 200, std::vector<std::uint8_t>(300 * 200, 255)};
    EXPECT_TRUE(reader->lines(blank).empty());
    EXPECT_TRUE(reader->lines(ScreenText::GreyPicture{300, 200, {}}).empty()) << "fewer pixels than the size says";
}

TEST(TesseractReading, WithoutLanguageDataTheReaderSaysWhy)
{
    std::string whyNot;
    EXPECT_EQ(TesseractReader::open(whyNot, "/nonexistent/tessdata"), nullptr);
    EXPECT_NE(whyNot.find("tesseract-ocr-eng"), std::string::npos) << whyNot;
}

}  // namespace
