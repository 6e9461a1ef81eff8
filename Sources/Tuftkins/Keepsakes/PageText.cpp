#include "Keepsakes/PageText.h"

#include <QBuffer>
#include <QByteArray>

namespace PageText {

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string attributeEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += escaped(std::string_view(&c, 1));
        }
    }
    return out;
}

std::string pngAddress(const QImage& picture)
{
    if (picture.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG") || png.isEmpty())
        return {};
    return "data:image/png;base64," + png.toBase64().toStdString();
}

std::string counted(std::int64_t count, std::string_view word, std::string_view plural)
{
    std::string out = std::to_string(count) + " ";
    out += word;
    if (count != 1)
        out += plural;
    return out;
}

}  // namespace PageText
