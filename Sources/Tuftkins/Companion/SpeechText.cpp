#include "Companion/SpeechText.h"

#include "Wire/ControlWire.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace {
// The bytes the escapes stand for; nothing when an escape is broken or the
// bytes are not UTF-8 text.
std::optional<QString> percentDecoded(const std::string& text)
{
    const auto bytes = ControlWire::percentDecoded(text, false);
    if (!bytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())));
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

// Control characters and invisible format characters would break a bubble's
// layout; the zero-width joiner stays, since it holds emoji sequences together.
bool blanked(QStringView cluster)
{
    for (char32_t scalar : cluster.toUcs4()) {
        const QChar::Category category = QChar::category(scalar);
        if (category == QChar::Other_Control || (category == QChar::Other_Format && scalar != 0x200D))
            return true;
    }
    return false;
}
}  // namespace

std::optional<std::string> SpeechText::clean(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    std::string spaced = *text;
    for (char& c : spaced)
        if (c == '+')
            c = ' ';
    const QString decoded = percentDecoded(spaced).value_or(QString::fromUtf8(spaced));

    QString mapped;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, decoded);
    for (qsizetype start = 0, end; (end = clusters.toNextBoundary()) != -1; start = end) {
        const QStringView cluster = QStringView(decoded).mid(start, end - start);
        if (blanked(cluster) || QChar::isSpace(cluster.toUcs4().value(0)))
            mapped += QLatin1Char(' ');
        else
            mapped += cluster;
    }

    const QString joined = mapped.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    if (joined.isEmpty())
        return std::nullopt;

    QTextBoundaryFinder counter(QTextBoundaryFinder::Grapheme, joined);
    int count = 0;
    qsizetype cut = -1;
    for (qsizetype end; (end = counter.toNextBoundary()) != -1;) {
        ++count;
        if (count == maxLength - 1)
            cut = end;
        if (count > maxLength)
            return (joined.left(cut) + QChar(0x2026)).toStdString();
    }
    return joined.toStdString();
}
