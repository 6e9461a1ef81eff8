#include "Shell/QtDesktopSinks.h"

#include "Keepsakes/KeepsakeFiles.h"
#include "QtImage.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>

// Named: the file shares a compilation unit with others in unity builds.
namespace QtDesktop {

QString qText(const std::string& text) { return QString::fromStdString(text); }

// A modal window in the style of an alert: the message in bold, the
// informative text below, then what the caller adds. The program has no main
// window, so the alert keeps above the front application's.
struct AlertDialog {
    QDialog dialog;
    QVBoxLayout* layout = new QVBoxLayout(&dialog);
    QDialogButtonBox* buttons = new QDialogButtonBox;

    explicit AlertDialog(const AlertText& text)
    {
        dialog.setWindowTitle("Tuftkins");
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        auto* message = new QLabel(qText(text.message));
        message->setTextFormat(Qt::PlainText);
        QFont bold = message->font();
        bold.setBold(true);
        message->setFont(bold);
        message->setWordWrap(true);
        auto* informative = new QLabel(qText(text.informative));
        informative->setTextFormat(Qt::PlainText);
        informative->setWordWrap(true);
        informative->setMaximumWidth(420);
        layout->addWidget(message);
        layout->addWidget(informative);
    }
    bool run()
    {
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
        return dialog.exec() == QDialog::Accepted;
    }
};

void alert(const AlertText& text)
{
    AlertDialog a(text);
    a.buttons->addButton(QDialogButtonBox::Ok);
    a.run();
}

std::optional<std::string> ask(const TextPrompt& prompt)
{
    AlertDialog a(prompt.text);
    auto* field = new QLineEdit(qText(prompt.prefill));
    field->setPlaceholderText(qText(prompt.placeholder));
    field->setFixedSize(240, 24);
    a.layout->addWidget(field);
    a.buttons->addButton(qText(prompt.confirm), QDialogButtonBox::AcceptRole)->setDefault(true);
    a.buttons->addButton(qText(prompt.cancel), QDialogButtonBox::RejectRole);
    // The user can paste at once.
    field->setFocus();
    if (!a.run())
        return std::nullopt;
    return field->text().toStdString();
}

void showPostcard(const AlertText& text, const PostcardPicture& picture)
{
    AlertDialog a(text);
    auto* card = new QLabel;
    card->setPixmap(QPixmap::fromImage(paintPostcard(picture)));
    card->setFixedSize(420, 260);
    a.layout->addWidget(card);
    a.buttons->addButton(QDialogButtonBox::Ok);
    a.run();
}

void openFolder(const std::filesystem::path& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(qText(folder.string())));
}

void inBackground(DesktopSinks::Work work, DesktopSinks::Done done)
{
    QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done)] {
        auto result = work();
        QMetaObject::invokeMethod(
            qApp, [done, result = std::move(result)] { done(result); }, Qt::QueuedConnection);
    });
}

// Card coordinates count from the bottom left, y up; Qt's from the top left.
constexpr int cardWidth = 420, cardHeight = 260;
double flipped(double y) { return cardHeight - y; }

}  // namespace QtDesktop

QImage paintPostcard(const PostcardPicture& picture)
{
    using namespace QtDesktop;
    QImage card(cardWidth, cardHeight, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    QPainter p(&card);
    // Pixel art stays sharp when scaled.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);

    QLinearGradient sky(0, 0, 0, cardHeight);
    sky.setColorAt(0, QColor::fromRgbF(0.55f, 0.78f, 0.98f));
    sky.setColorAt(1, QColor::fromRgbF(0.97f, 0.92f, 0.82f));
    p.fillRect(0, 0, cardWidth, cardHeight, sky);
    p.fillRect(QRectF(0, flipped(54), cardWidth, 54), QColor::fromRgbF(0.42f, 0.70f, 0.32f));

    if (picture.home) {
        const QImage home = toQImage(*picture.home);
        p.drawImage(QRectF(290, flipped(230), home.width() * 4.0, home.height() * 4.0), home);
    }
    if (picture.writerFrame) {
        const QImage frame = toQImage(*picture.writerFrame);
        const double h = frame.height() * 4.0;
        p.drawImage(QRectF(60, flipped(50) - h, frame.width() * 4.0, h), frame);
    }

    const QColor ink = QColor::fromRgbF(0.15f, 0.17f, 0.27f);
    QFont heading;
    heading.setPixelSize(22);  // the card counts in points of its own
    heading.setWeight(QFont::Black);
    const QString greeting = qText("Greetings from " + picture.from + "!");
    // A long sender's name shrinks the heading so that it stays on the card.
    while (heading.pixelSize() > 14 && QFontMetricsF(heading).horizontalAdvance(greeting) > cardWidth - 24 - 12)
        heading.setPixelSize(heading.pixelSize() - 1);
    p.setFont(heading);
    p.setPen(ink);
    // Each text stands on its point: the point is the bottom left of its line.
    p.drawText(QRectF(24, 0, cardWidth - 24, flipped(214)), Qt::AlignLeft | Qt::AlignBottom, greeting);
    QFont signature;
    signature.setPixelSize(15);
    signature.setWeight(QFont::DemiBold);
    p.setFont(signature);
    QColor faded = ink;
    faded.setAlphaF(0.8f);
    p.setPen(faded);
    p.drawText(QRectF(26, 0, cardWidth - 26, flipped(188)), Qt::AlignLeft | Qt::AlignBottom,
               qText("Love, " + picture.writer));

    QPen border(QColor::fromRgbF(1, 1, 1, 0.9f));
    border.setWidthF(4);
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6, 6, cardWidth - 12, cardHeight - 12));
    return card;
}

DesktopSinks makeQtDesktopSinks()
{
    DesktopSinks sinks;
    sinks.beep = [] { QApplication::beep(); };
    sinks.reveal = KeepsakeFiles::revealInFileManager;
    sinks.openFolder = QtDesktop::openFolder;
    sinks.copyText = [](const std::string& text) { QGuiApplication::clipboard()->setText(QtDesktop::qText(text)); };
    sinks.alert = QtDesktop::alert;
    sinks.ask = QtDesktop::ask;
    sinks.showPostcard = QtDesktop::showPostcard;
    sinks.inBackground = QtDesktop::inBackground;
    return sinks;
}
