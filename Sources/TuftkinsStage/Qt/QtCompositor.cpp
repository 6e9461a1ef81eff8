#include "QtCompositor.h"

#include "Image.h"
#include "QtTextMetrics.h"
#include "Stage.h"
#include "Stipple.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace stage {

namespace {

QTransform toQt(const Transform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

QColor toQt(const Color& c)
{
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(unit(c.red)), static_cast<float>(unit(c.green)),
                            static_cast<float>(unit(c.blue)), static_cast<float>(unit(c.alpha)));
}

QRect toQt(const IRect& r) { return QRect(r.x, r.y, r.width, r.height); }

QPainterPath toQt(const Path& path)
{
    QPainterPath out;
    for (const Path::Element& e : path.elements()) {
        switch (e.verb) {
        case Path::Verb::move: out.moveTo(e.p[0].x, e.p[0].y); break;
        case Path::Verb::line: out.lineTo(e.p[0].x, e.p[0].y); break;
        case Path::Verb::quad: out.quadTo(e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y); break;
        case Path::Verb::cubic: out.cubicTo(e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y); break;
        case Path::Verb::close: out.closeSubpath(); break;
        }
    }
    return out;
}

// From a y-down box of the bounds' size at the origin to the bounds (y up):
// images and text are drawn upright through it.
QTransform flipInto(const Rect& b) { return QTransform(1, 0, 0, -1, b.x, b.y + b.height); }

bool axisAligned(const Transform& t) { return (t.b == 0 && t.c == 0) || (t.a == 0 && t.d == 0); }

// Three box blurs of one alpha channel in place: close to a Gaussian whose
// reach is 1.5 × radius.
void blurAlpha(std::vector<int>& a, int w, int h, int radius)
{
    if (radius <= 0 || w <= 0 || h <= 0)
        return;
    std::vector<int> tmp(a.size());
    auto pass = [&](bool horizontal) {
        const int lines = horizontal ? h : w, len = horizontal ? w : h;
        const int stride = horizontal ? 1 : w, step = horizontal ? w : 1;
        const int span = 2 * radius + 1;
        for (int l = 0; l < lines; ++l) {
            const int base = l * step;
            long sum = 0;
            for (int i = -radius; i <= radius; ++i)
                if (i >= 0 && i < len)
                    sum += a[static_cast<std::size_t>(base + i * stride)];
            for (int i = 0; i < len; ++i) {
                tmp[static_cast<std::size_t>(base + i * stride)] = static_cast<int>(sum / span);
                const int out = i - radius, in = i + radius + 1;
                if (out >= 0)
                    sum -= a[static_cast<std::size_t>(base + out * stride)];
                if (in < len)
                    sum += a[static_cast<std::size_t>(base + in * stride)];
            }
        }
        a.swap(tmp);
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

// What a layer's own pixels depend on, apart from where whole pixels put them.
struct RasterKey {
    std::uint64_t revision = 0;
    LayerState state;
    // With the whole-pixel part of the translation taken out; when snapped,
    // the whole-pixel offset of the translation in the content rectangle.
    Transform toDevice;
    double scale = 1;
    bool snapped = false;
    // A path set anew is the same path when its elements are: a swing that
    // comes back to a place it swayed through draws the same pixels.
    bool operator==(const RasterKey& o) const
    {
        if (revision != o.revision || toDevice != o.toDevice || scale != o.scale || snapped != o.snapped)
            return false;
        if (state.path == o.state.path)
            return state == o.state;
        if (!state.path || !o.state.path || *state.path != *o.state.path)
            return false;
        LayerState other = o.state;
        other.path = state.path;
        return state == other;
    }

    static RasterKey of(const DisplayItem& item, double scale)
    {
        RasterKey key{item.styleRevision, item.state, item.toDevice, scale};
        key.state.position = {};   // in toDevice already
        key.state.opacity = 1;     // applied when the raster is drawn
        key.state.zPosition = 0;
        // The layer's own pixels know nothing of its shadow (a glow's
        // breathing shadow leaves its box as it is).
        key.state.shadowColor = {};
        key.state.shadowOpacity = 0;
        key.state.shadowRadius = 0;
        if (snapsToPixels(item)) {
            key.snapped = true;
            key.toDevice.tx = std::round(item.toDevice.tx) - item.contentRect.x;
            key.toDevice.ty = std::round(item.toDevice.ty) - item.contentRect.y;
            return key;
        }
        key.toDevice.tx -= std::floor(item.toDevice.tx);
        key.toDevice.ty -= std::floor(item.toDevice.ty);
        return key;
    }

    // A layer on the move (a caption rising as it fades, a bubble fading)
    // is drawn at whole pixels, so one raster serves every frame of it
    // instead of one made anew per frame for a sub-pixel step. The content
    // rectangle's margin of a pixel holds it.
    static bool snapsToPixels(const DisplayItem& item) { return item.animated; }
};

// What a blurred shadow is made from: the layer's own pixels, the step of
// the blur and the colour. Its offset is where it is drawn, its opacity how.
struct ShadowKey {
    RasterKey mask;
    int blur = 0;
    Color color;
    double opacity = 0;
    bool operator==(const ShadowKey&) const = default;

    static ShadowKey of(const DisplayItem& item, double scale)
    {
        return {RasterKey::of(item, scale), shadowBoxRadius(item.state, scale), item.state.shadowColor,
                item.state.shadowOpacity};
    }
};

// Pixels made once for a layer and blitted while their key stays the same:
// its blurred shadows, and the contents of shape, text and gradient layers
// and of plain rounded boxes. A layer goes through a few looks over and
// over (a glow breathes through a few steps of its blur, a swing sways
// through a few whole-pixel places, a caption rising at whole pixels lands
// one way or the other within its rectangle), and each is made once, not
// at every change between them. The most recent first; past a few, or past
// a size, the oldest go: a large raster (a rope across the screen) is
// kept as the last one only, as a layer that size changes for other
// reasons, and two of it cost memory.
template <class Key, std::size_t maxEntries, qsizetype maxOlderBytes>
struct RecentRasters {
    struct Entry {
        Key key;
        QImage image;
        int dx = 0, dy = 0;  // image corner relative to the content rectangle's corner
    };
    std::weak_ptr<const Layer> layer;
    std::vector<Entry> entries;

    // The kept raster for the key, or null.
    const Entry* find(const DisplayItem& item, const Key& key)
    {
        if (layer.expired() || layer.lock() != item.layer) {
            layer = item.layer;
            entries.clear();
            return nullptr;
        }
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.key == key; });
        if (it == entries.end())
            return nullptr;
        std::rotate(entries.begin(), it, it + 1);
        return &entries.front();
    }
    const Entry& add(Entry entry)
    {
        entries.insert(entries.begin(), std::move(entry));
        qsizetype older = 0;
        std::size_t keep = 1;
        while (keep < entries.size() && keep < maxEntries &&
               (older += entries[keep].image.sizeInBytes()) <= maxOlderBytes)
            ++keep;
        entries.resize(keep);
        return entries.front();
    }
};
using ShadowSet = RecentRasters<ShadowKey, 16, (1 << 20)>;
using ContentSet = RecentRasters<RasterKey, 8, (256 << 10)>;

// Past this many pixels a raster is not kept: the layer is drawn directly.
constexpr std::int64_t maxRasterPixels = 2048LL * 2048LL;

// A picture as a layer of nothing but contents shows it: the image, and
// where and how big it lands within a pixel. Layers that share a picture and
// a scale (a troupe's sprites) share its scaled pixels.
struct SpriteKey {
    const Image* image = nullptr;
    Transform toDevice;  // with the whole-pixel part of the translation taken out
    Rect bounds;
    Rect contentsRect;
    bool smooth = false;
    bool operator==(const SpriteKey&) const = default;

    static SpriteKey of(const DisplayItem& item)
    {
        SpriteKey key{item.state.contents.get(), item.toDevice, item.state.bounds, item.state.contentsRect,
                      item.layer->smoothScaling()};
        key.toDevice.tx -= std::floor(item.toDevice.tx);
        key.toDevice.ty -= std::floor(item.toDevice.ty);
        return key;
    }
};

struct SpriteKeyHash {
    std::size_t operator()(const SpriteKey& k) const
    {
        std::size_t h = std::hash<const void*>()(k.image);
        for (const double v : {k.toDevice.a, k.toDevice.b, k.toDevice.c, k.toDevice.d, k.toDevice.tx, k.toDevice.ty,
                               k.bounds.width, k.bounds.height})
            h = h * 1000003u ^ std::hash<double>()(v);
        return h;
    }
};

// A layer's pixels stippled: whole-pixel and opaque, tied to where they
// land on the canvas (the pattern is), at one opacity.
struct Stippled {
    std::weak_ptr<const Layer> layer;
    RasterKey key;
    IRect rect;
    double opacity = 1;
    QImage image;

    bool fits(const DisplayItem& item, const RasterKey& k) const
    {
        return !layer.expired() && layer.lock() == item.layer && key == k && rect == item.contentRect &&
               opacity == item.opacity;
    }
};

struct Sprite {
    std::weak_ptr<const Image> image;
    QImage pixels;
    int dx = 0, dy = 0;  // corner relative to the whole-pixel part of the translation
    std::uint64_t lastPaint = 0;  // the paint that last drew it
};

// Layers drawn as a plain picture: contents and nothing else of their own.
bool picturesOnly(const DisplayItem& item)
{
    const LayerState& s = item.state;
    return item.layer->kind() == LayerKind::plain && s.contents && !s.contents->isEmpty() &&
           !s.backgroundColor.isVisible() && s.borderWidth <= 0 && s.cornerRadius <= 0 && !item.animated;
}

// Kept scaled pictures (about 30 kB each for a troupe's sprites); past this
// many bytes of them, those the paint under way has not drawn are dropped.
// A walking creature lands at a new fraction of a pixel nearly every frame,
// so most are never drawn again: a larger store mostly holds memory. What one
// paint draws is always kept, however much it is, so a busy scene never
// makes its pictures anew every frame.
constexpr std::int64_t maxSpriteBytes = 4 << 20;
// Pictures whose image is gone are looked for only every so many paints:
// walking a few hundred entries on every frame costs more than drawing.
constexpr int sweepEvery = 256;

}  // namespace

struct QtCompositor::Impl {
    std::unordered_map<SpriteKey, Sprite, SpriteKeyHash> sprites;
    std::int64_t spriteBytes = 0;  // the pixels `sprites` holds
    std::uint64_t paintSerial = 0;  // counts the paints
    std::uint64_t spritesSweptIn = 0;  // the paint that last dropped old sprites
    std::int64_t spritesScaled = 0;
    std::int64_t rastersMade = 0;
    int paintsSinceSweep = 0;
    DamageTracker tracker;
    DisplayListBuilder builder;
    const DisplayList& list() const { return builder.list(); }
    // The root the list shows and its revision then: while neither changes
    // and nothing in it runs, the next frame shows the same picture.
    std::weak_ptr<const Layer> listRoot;
    std::uint64_t listRevision = 0;
    bool listCurrent = false;
    Region damage;
    IRect clip;  // the damage rectangle being painted
    std::optional<IRect> keepIn;  // nothing is drawn outside it
    bool clearOutside = false;    // the next paint clears what lies outside it
    std::int64_t painted = 0;
    std::unordered_map<const Image*, std::pair<std::weak_ptr<const Image>, QImage>> images;
    std::unordered_map<const Layer*, ShadowSet> shadows;
    std::int64_t shadowsMade = 0;
    std::unordered_map<const Layer*, ContentSet> contents;
    std::unordered_map<const Layer*, Stippled> stipples;
    bool wholePixelsOnly = false;

    // Our images are premultiplied 0xAARRGGBB words: Qt reads them in place.
    const QImage& wrap(const ImageRef& image)
    {
        auto it = images.find(image.get());
        if (it == images.end() || it->second.first.expired()) {
            QImage q(reinterpret_cast<const uchar*>(image->pixels().data()), image->width(), image->height(),
                     image->width() * 4, QImage::Format_ARGB32_Premultiplied);
            it = images.insert_or_assign(image.get(), std::make_pair(std::weak_ptr<const Image>(image), q)).first;
        }
        return it->second.second;
    }

    void drawText(QPainter& p, const Layer& layer, const LayerState& s, const QTransform& t)
    {
        const TextStyle& style = layer.text();
        const Rect& b = s.bounds;
        p.save();
        p.setTransform(flipInto(b) * t);
        p.setClipRect(QRectF(0, 0, b.width, b.height), Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        const QFont font = qtFont(style.font);
        const std::vector<QtTextLine> lines =
            layoutText(QString::fromStdString(style.string), font, b.width, style.wraps, nullptr);
        const bool outline = style.strokeWidth != 0 && style.strokeColor.isVisible();
        const bool fill = style.strokeWidth <= 0;
        for (const QtTextLine& line : lines) {
            double x = 0;
            if (style.alignment == TextAlignment::center)
                x = (b.width - line.width) / 2;
            else if (style.alignment == TextAlignment::right)
                x = b.width - line.width;
            const QPointF at(x + line.baseline.x(), line.baseline.y());
            if (!outline) {
                p.setFont(font);
                p.setPen(toQt(style.foregroundColor));
                p.drawText(at, line.text);
                continue;
            }
            QPainterPath glyphs;
            glyphs.addText(at, font, line.text);
            if (fill)
                p.fillPath(glyphs, toQt(style.foregroundColor));
            QPen pen(toQt(style.strokeColor), std::abs(style.strokeWidth) / 100 * style.font.size);
            pen.setJoinStyle(Qt::RoundJoin);
            p.strokePath(glyphs, pen);
        }
        p.restore();
    }

    void drawShape(QPainter& p, const Layer& layer, const LayerState& s, const QTransform& t)
    {
        const ShapeStyle& style = layer.shapeStyle();
        p.setTransform(t);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path = toQt(*s.path);
        path.setFillRule(style.fillRule == FillRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        if (s.fillColor.isVisible())
            p.fillPath(path, toQt(s.fillColor));
        if (!s.strokeColor.isVisible() || !(s.lineWidth > 0) || !(s.strokeEnd > s.strokeStart))
            return;
        if (s.strokeStart > 0 || s.strokeEnd < 1)
            path = toQt(s.path->trimmed(s.strokeStart, s.strokeEnd));
        QPen pen(toQt(s.strokeColor), s.lineWidth);
        pen.setCapStyle(style.lineCap == LineCap::round    ? Qt::RoundCap
                        : style.lineCap == LineCap::square ? Qt::SquareCap
                                                           : Qt::FlatCap);
        pen.setJoinStyle(style.lineJoin == LineJoin::round   ? Qt::RoundJoin
                         : style.lineJoin == LineJoin::bevel ? Qt::BevelJoin
                                                             : Qt::MiterJoin);
        pen.setMiterLimit(style.miterLimit);
        if (!style.dashPattern.empty()) {
            // Qt counts dashes in line widths.
            QList<qreal> dashes;
            for (double d : style.dashPattern)
                dashes.push_back(std::max(d, 0.0) / s.lineWidth);
            if (dashes.size() % 2 == 1)
                dashes.append(dashes);
            pen.setDashPattern(dashes);
            pen.setDashOffset(s.lineDashPhase / s.lineWidth);
        }
        p.strokePath(path, pen);
    }

    // Everything a layer paints of its own, except shadow and particles.
    void drawContent(QPainter& p, const Layer& layer, const LayerState& s, const Transform& toDevice)
    {
        const QTransform t = toQt(toDevice);
        const Rect& b = s.bounds;
        const bool rounded = s.cornerRadius > 0;
        QPainterPath box;
        if (rounded)
            box.addRoundedRect(QRectF(b.x, b.y, b.width, b.height), s.cornerRadius, s.cornerRadius);
        const bool smoothEdges = rounded || !axisAligned(toDevice);

        if (s.backgroundColor.isVisible() && !b.isEmpty()) {
            p.setTransform(t);
            p.setRenderHint(QPainter::Antialiasing, smoothEdges);
            if (rounded)
                p.fillPath(box, toQt(s.backgroundColor));
            else
                p.fillRect(QRectF(b.x, b.y, b.width, b.height), toQt(s.backgroundColor));
        }
        if (layer.kind() == LayerKind::gradient && !b.isEmpty()) {
            const GradientStyle& g = layer.gradient();
            if (!g.colors.empty()) {
                const QPointF from(b.x + g.startPoint.x * b.width, b.y + g.startPoint.y * b.height);
                const QPointF to(b.x + g.endPoint.x * b.width, b.y + g.endPoint.y * b.height);
                QGradientStops stops;
                for (std::size_t i = 0; i < g.colors.size(); ++i) {
                    const double at = i < g.locations.size() ? g.locations[i]
                                      : g.colors.size() > 1 ? static_cast<double>(i) / static_cast<double>(g.colors.size() - 1)
                                                            : 0.0;
                    stops.push_back({std::clamp(at, 0.0, 1.0), toQt(g.colors[i])});
                }
                QBrush brush;
                if (g.type == GradientStyle::Type::radial) {
                    // An ellipse about the start point whose rim passes
                    // through the end point along each axis on its own: a
                    // unit circle stretched by the two half-axes.
                    const double rx = std::abs(to.x() - from.x()), ry = std::abs(to.y() - from.y());
                    if (rx > 0 && ry > 0 && std::isfinite(rx) && std::isfinite(ry)) {
                        QRadialGradient radial(QPointF(0, 0), 1);
                        radial.setStops(stops);
                        brush = QBrush(radial);
                        brush.setTransform(QTransform(rx, 0, 0, ry, from.x(), from.y()));
                    } else {
                        // A flat ellipse: every pixel lies past its rim.
                        brush = QBrush(stops.back().second);
                    }
                } else {
                    QLinearGradient linear(from, to);
                    linear.setStops(stops);
                    brush = QBrush(linear);
                }
                p.setTransform(t);
                p.setRenderHint(QPainter::Antialiasing, smoothEdges);
                if (rounded)
                    p.fillPath(box, brush);
                else
                    p.fillRect(QRectF(b.x, b.y, b.width, b.height), brush);
            }
        }
        if (s.contents && !s.contents->isEmpty() && !b.isEmpty()) {
            const QImage& image = wrap(s.contents);
            const Rect& c = s.contentsRect;
            const QRectF source(c.x * image.width(), c.y * image.height(), c.width * image.width(),
                                c.height * image.height());
            p.setTransform(flipInto(b) * t);
            p.setRenderHint(QPainter::SmoothPixmapTransform, layer.smoothScaling());
            p.setRenderHint(QPainter::Antialiasing, false);
            p.drawImage(QRectF(0, 0, b.width, b.height), image, source);
        }
        if (layer.kind() == LayerKind::shape && s.path && !s.path->isEmpty())
            drawShape(p, layer, s, t);
        if (layer.kind() == LayerKind::text && !layer.text().string.empty() && !b.isEmpty())
            drawText(p, layer, s, t);
        if (s.borderWidth > 0 && s.borderColor.isVisible() && !b.isEmpty()) {
            p.setTransform(t);
            p.setRenderHint(QPainter::Antialiasing, true);
            const double half = s.borderWidth / 2;
            const QRectF inner(b.x + half, b.y + half, b.width - s.borderWidth, b.height - s.borderWidth);
            QPainterPath edge;
            const double r = std::max(s.cornerRadius - half, 0.0);
            edge.addRoundedRect(inner, r, r);
            p.strokePath(edge, QPen(toQt(s.borderColor), s.borderWidth));
        }
    }

    // The layer's own pixels (no shadow, no particles) with `pad` clear pixels around.
    QImage rasterize(const DisplayItem& item, int pad)
    {
        const IRect c = item.contentRect;
        QImage image(c.width + 2 * pad, c.height + 2 * pad, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        Transform shifted = item.toDevice;
        shifted.tx += pad - c.x;
        shifted.ty += pad - c.y;
        drawContent(p, *item.layer, item.state, shifted);
        return image;
    }

    // The item's pixels as its raster key has them: at whole pixels when snapped.
    QImage rasterize(const DisplayItem& item, const RasterKey& key, int pad)
    {
        if (!key.snapped)
            return rasterize(item, pad);
        DisplayItem snapped = item;
        snapped.toDevice.tx = std::round(item.toDevice.tx);
        snapped.toDevice.ty = std::round(item.toDevice.ty);
        return rasterize(snapped, pad);
    }

    const Sprite* cachedSprite(const DisplayItem& item)
    {
        if (!picturesOnly(item) || item.contentRect.area() > maxRasterPixels)
            return nullptr;
        const SpriteKey key = SpriteKey::of(item);
        auto it = sprites.find(key);
        if (it != sprites.end() && !it->second.image.expired()) {
            it->second.lastPaint = paintSerial;
            return &it->second;
        }
        if (it != sprites.end()) {
            spriteBytes -= it->second.pixels.sizeInBytes();
            sprites.erase(it);
        }
        Sprite sprite;
        sprite.image = item.state.contents;
        sprite.pixels = rasterize(item, 0);
        sprite.lastPaint = paintSerial;
        ++spritesScaled;
        // One pass a paint drops everything older: a later pass in the same
        // paint would find only what this paint drew.
        if (spriteBytes + sprite.pixels.sizeInBytes() > maxSpriteBytes && spritesSweptIn != paintSerial) {
            spritesSweptIn = paintSerial;
            std::erase_if(sprites, [this](const auto& e) {
                if (e.second.lastPaint == paintSerial)
                    return false;
                spriteBytes -= e.second.pixels.sizeInBytes();
                return true;
            });
        }
        spriteBytes += sprite.pixels.sizeInBytes();
        sprite.dx = item.contentRect.x - static_cast<int>(std::floor(item.toDevice.tx));
        sprite.dy = item.contentRect.y - static_cast<int>(std::floor(item.toDevice.ty));
        return &(sprites[key] = std::move(sprite));
    }

    const ContentSet::Entry* cachedContent(const DisplayItem& item)
    {
        const LayerKind kind = item.layer->kind();
        // A plain rounded box (a ground shadow) is an antialiased path too.
        const bool roundedBox = kind == LayerKind::plain && item.state.cornerRadius > 0 && !item.state.contents;
        if ((kind != LayerKind::shape && kind != LayerKind::text && kind != LayerKind::gradient && !roundedBox) ||
            item.contentRect.area() > maxRasterPixels)
            return nullptr;
        const RasterKey key = RasterKey::of(item, list().scale);
        ContentSet& set = contents[item.layer.get()];
        if (const ContentSet::Entry* kept = set.find(item, key); kept && !kept->image.isNull())
            return kept;
        ++rastersMade;
        return &set.add({key, rasterize(item, key, 0)});
    }

    // Where only whole pixels show, a pixel drawn partly clear shows whole,
    // as its colour darkened towards black: a layer fading in or out (its own
    // opacity or a parent's below 1) would show as a grey slab on a light
    // desk. Every such layer, and every layer that asks, dissolves in dots of
    // its own colour instead; a frame where nothing fades pays one comparison
    // a layer.
    bool showsAsDots(const DisplayItem& item) const
    {
        return wholePixelsOnly && (item.opacity < 1 || item.layer->stipplesTranslucency());
    }

    // The layer's own pixels with their alpha (its opacity included) turned
    // into an ordered stipple of opaque pixels in their own colour; null when
    // the layer is too big to keep a raster of, and is drawn as it is.
    const Stippled* stippled(const DisplayItem& item)
    {
        if (item.contentRect.area() > maxRasterPixels)
            return nullptr;
        const RasterKey key = RasterKey::of(item, list().scale);
        Stippled& entry = stipples[item.layer.get()];
        if (entry.fits(item, key) && !entry.image.isNull())
            return &entry;
        entry.layer = item.layer;
        entry.key = key;
        entry.rect = item.contentRect;
        entry.opacity = item.opacity;
        entry.image = rasterize(item, key, 0);
        const IRect& c = item.contentRect;
        const double opacity = std::clamp(item.opacity, 0.0, 1.0);
        // A fading layer goes in rows; a glow in dots, and fading it only
        // takes dots away.
        const bool fades = opacity < 1 && !item.layer->stipplesTranslucency();
        for (int y = 0; y < entry.image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(entry.image.scanLine(y));
            for (int x = 0; x < entry.image.width(); ++x) {
                const int alpha = static_cast<int>(std::lround(qAlpha(row[x]) * opacity));
                const bool kept = fades ? fadeKeeps(alpha, c.y + y) : stippleKeeps(alpha, c.x + x, c.y + y);
                row[x] = kept ? (qUnpremultiply(row[x]) | 0xFF000000u) : 0;
            }
        }
        return &entry;
    }

    const ShadowSet::Entry& shadowOf(const DisplayItem& item)
    {
        const ShadowKey key = ShadowKey::of(item, list().scale);
        ShadowSet& set = shadows[item.layer.get()];
        if (const ShadowSet::Entry* kept = set.find(item, key))
            return *kept;
        ++rastersMade;
        ++shadowsMade;

        const IRect c = item.contentRect;
        const int pad = shadowSpread(item.state, list().scale);
        const std::int64_t w = static_cast<std::int64_t>(c.width) + 2 * pad, h = static_cast<std::int64_t>(c.height) + 2 * pad;
        ShadowSet::Entry entry{key, QImage(), -pad, -pad};
        if (w <= 0 || h <= 0 || w * h > maxRasterPixels)
            return set.add(std::move(entry));
        const QImage mask = rasterize(item, key.mask, pad);
        const int wide = static_cast<int>(w), high = static_cast<int>(h);
        std::vector<int> alpha(static_cast<std::size_t>(w * h));
        for (int y = 0; y < high; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < wide; ++x)
                alpha[static_cast<std::size_t>(y * wide + x)] = qAlpha(row[x]);
        }
        blurAlpha(alpha, wide, high, key.blur);
        const Color& sc = item.state.shadowColor;
        const double k = std::clamp(sc.alpha * item.state.shadowOpacity, 0.0, 1.0);
        // The blurred alpha takes at most 256 values: each one's colour is
        // worked out once, not once a pixel.
        std::array<QRgb, 256> colourOf{};
        for (int v = 0; v < 256; ++v) {
            const double a = k * v / 255.0;
            auto channel = [a](double c) { return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * a * 255)); };
            colourOf[static_cast<std::size_t>(v)] =
                qRgba(channel(sc.red), channel(sc.green), channel(sc.blue), static_cast<int>(std::lround(a * 255)));
        }
        QImage out(wide, high, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < high; ++y) {
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            const int* in = alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(wide);
            for (int x = 0; x < wide; ++x)
                row[x] = colourOf[static_cast<std::size_t>(std::clamp(in[x], 0, 255))];
        }
        entry.image = std::move(out);
        return set.add(std::move(entry));
    }

    void paintItem(QPainter& p, const DisplayItem& item)
    {
        const LayerState& s = item.state;
        if (item.hasShadow && clip.intersects(item.ownRect)) {
            const ShadowSet::Entry& shadow = shadowOf(item);
            if (!shadow.image.isNull()) {
                p.setTransform(QTransform());
                p.setOpacity(item.opacity);
                p.drawImage(QPoint(item.contentRect.x + shadow.dx + item.shadowDx, item.contentRect.y + shadow.dy + item.shadowDy),
                            shadow.image);
            }
        }
        if (clip.intersects(item.contentRect)) {
            p.setOpacity(item.opacity);
            const Stippled* dots = showsAsDots(item) ? stippled(item) : nullptr;
            if (dots) {
                p.setTransform(QTransform());
                p.setOpacity(1);  // in the dots already
                p.drawImage(QPoint(item.contentRect.x, item.contentRect.y), dots->image);
            } else if (const ContentSet::Entry* raster = cachedContent(item)) {
                p.setTransform(QTransform());
                p.drawImage(QPoint(item.contentRect.x, item.contentRect.y), raster->image);
            } else if (const Sprite* sprite = cachedSprite(item)) {
                p.setTransform(QTransform());
                p.drawImage(QPoint(static_cast<int>(std::floor(item.toDevice.tx)) + sprite->dx,
                                   static_cast<int>(std::floor(item.toDevice.ty)) + sprite->dy),
                            sprite->pixels);
            } else {
                drawContent(p, *item.layer, s, item.toDevice);
            }
        }
        if (!item.particles.empty()) {
            const EmitterConfig& config = item.layer->emitter();
            p.setRenderHint(QPainter::Antialiasing, false);
            for (const ParticleDraw& d : item.particles) {
                if (!clip.intersects(d.rect))
                    continue;
                const EmitterCell& cell = config.cells[static_cast<std::size_t>(d.cell)];
                p.setRenderHint(QPainter::SmoothPixmapTransform, cell.smooth);
                p.setTransform(toQt(d.toDevice));
                p.setOpacity(item.opacity * d.alpha);
                p.drawImage(QPointF(0, 0), wrap(cell.contents));
            }
        }
    }

    void forgetGone()
    {
        std::erase_if(shadows, [](const auto& e) { return e.second.layer.expired(); });
        std::erase_if(contents, [](const auto& e) { return e.second.layer.expired(); });
        std::erase_if(stipples, [](const auto& e) { return e.second.layer.expired(); });
        if (++paintsSinceSweep < sweepEvery)
            return;
        paintsSinceSweep = 0;
        // A wrapped image or a picture whose image is gone is never used again
        // (both lookups check), so it may wait for the sweep.
        std::erase_if(images, [](const auto& e) { return e.second.first.expired(); });
        std::erase_if(sprites, [this](const auto& e) {
            if (!e.second.image.expired())
                return false;
            spriteBytes -= e.second.pixels.sizeInBytes();
            return true;
        });
    }
};

QtCompositor::QtCompositor() : impl_(std::make_unique<Impl>()) {}

QtCompositor::~QtCompositor() = default;

QtCompositor::Frame QtCompositor::prepare(Stage& stage, const Layer::Ref& root, double scale)
{
    Impl& m = *impl_;
    // A still scene is not walked again: no list, no comparison, no damage.
    if (m.listCurrent && root && !m.list().animating && m.list().scale == scale && root->treeRevision() == m.listRevision &&
        m.listRoot.lock() == root) {
        m.damage.clear();
        return {m.damage, false, 0};
    }
    m.damage = m.tracker.update(m.builder.build(stage, root, scale));
    if (m.keepIn && !m.clearOutside && !m.damage.isEmpty()) {
        Region inside;
        for (const IRect& r : m.damage.rects())
            if (const IRect i = r.intersected(*m.keepIn); !i.isEmpty())
                inside.add(i);
        m.damage = std::move(inside);
    }
    m.clearOutside = false;
    m.listRoot = root;
    m.listRevision = root ? root->treeRevision() : 0;
    m.listCurrent = root != nullptr;
    return {m.damage, m.list().animating, m.list().frameRate};
}

void QtCompositor::paint(QPainter& painter)
{
    Impl& m = *impl_;
    m.painted = 0;
    if (m.damage.isEmpty())
        return;
    ++m.paintSerial;
    painter.save();
    // One plain rectangle clip at a time: the raster engine clips a
    // rectangle far faster than a many-piece region, and the pieces are disjoint.
    for (const IRect& cleared : m.damage.rects()) {
        painter.setTransform(QTransform());
        painter.setClipRect(toQt(cleared));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(toQt(cleared), Qt::transparent);
        // Only the first frame after a change of the area clears outside it.
        const IRect r = m.keepIn ? cleared.intersected(*m.keepIn) : cleared;
        if (r.isEmpty())
            continue;
        m.clip = r;
        painter.setClipRect(toQt(r));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const DisplayItem& item : m.list().items)
            if (item.deviceRect.intersects(r))
                m.paintItem(painter, item);
    }
    painter.restore();
    m.painted = m.damage.area();
    m.forgetGone();
}

QtCompositor::Frame QtCompositor::render(QPainter& painter, Stage& stage, const Layer::Ref& root, double scale)
{
    Frame frame = prepare(stage, root, scale);
    paint(painter);
    return frame;
}

void QtCompositor::invalidate()
{
    impl_->tracker.invalidate();
    impl_->listCurrent = false;
}

void QtCompositor::setClip(std::optional<IRect> area)
{
    if (area == impl_->keepIn)
        return;
    impl_->keepIn = area;
    impl_->clearOutside = true;
    impl_->tracker.invalidate();
    impl_->listCurrent = false;
}

void QtCompositor::setWholePixelsOnly(bool on)
{
    if (on == impl_->wholePixelsOnly)
        return;
    impl_->wholePixelsOnly = on;
    impl_->stipples.clear();
    impl_->tracker.invalidate();
    impl_->listCurrent = false;
}

std::int64_t QtCompositor::lastPaintedArea() const { return impl_->painted; }

std::int64_t QtCompositor::spritesScaled() const
{
    return impl_->spritesScaled;
}

std::int64_t QtCompositor::rastersMade() const
{
    return impl_->rastersMade;
}

std::int64_t QtCompositor::shadowsMade() const
{
    return impl_->shadowsMade;
}

}  // namespace stage
