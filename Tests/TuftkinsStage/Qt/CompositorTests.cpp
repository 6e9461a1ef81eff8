#include "Image.h"
#include "QtCompositor.h"
#include "QtTextMetrics.h"
#include "Stage.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace stage;

namespace {

constexpr QRgb red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF, clear = 0;

// 2 × 2 pixels, rows top first: red green / blue white.
std::shared_ptr<const Image> quadrants()
{
    return Image::make(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
}

// A 40 × 40 root (y up) painted into an image of the same size.
struct Canvas {
    Stage stage{0, 1};
    Layer::Ref root = Layer::make();
    QtCompositor compositor;
    QImage target{40, 40, QImage::Format_ARGB32_Premultiplied};

    Canvas()
    {
        root->setBounds({0, 0, 40, 40});
        root->setAnchorPoint({0, 0});
        target.fill(Qt::transparent);
    }
    QtCompositor::Frame paint()
    {
        QPainter p(&target);
        return compositor.render(p, stage, root);
    }
    // A 6 x 6 blue square on the root.
    Layer::Ref blueSquare()
    {
        Layer::Ref shape = Layer::make(LayerKind::shape);
        Path path;
        path.addRect({0, 0, 6, 6});
        shape->setPath(path);
        shape->setFillColor({0, 0, 1, 1});
        root->addSublayer(shape);
        return shape;
    }
    Layer::Ref sprite(Rect frame)
    {
        Layer::Ref l = Layer::make();
        l->setFrame(frame);
        l->setContents(quadrants());
        root->addSublayer(l);
        return l;
    }
};

// The expected picture: `fill` paints blocks of it, y down.
QImage blank(int w = 40, int h = 40)
{
    QImage e(w, h, QImage::Format_ARGB32_Premultiplied);
    e.fill(Qt::transparent);
    return e;
}

// What a compositor that never painted before shows of the root.
QImage freshlyPainted(Stage& stage, const Layer::Ref& root, int w = 40, int h = 40, bool wholePixelsOnly = false)
{
    QtCompositor fresh;
    fresh.setWholePixelsOnly(wholePixelsOnly);
    QImage expected = blank(w, h);
    {
        QPainter p(&expected);
        fresh.render(p, stage, root);
    }
    return expected;
}

void block(QImage& e, int x, int y, int w, int h, QRgb c)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            e.setPixel(i, j, c);
}

// Where the two pictures differ, as "x,y" texts (at most a few).
std::string differences(const QImage& a, const QImage& b)
{
    std::string out;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ < 6)
                out += std::to_string(x) + "," + std::to_string(y) + " ";
    return n ? out + "(" + std::to_string(n) + " pixels)" : "";
}

// The pixels a 16 × 16 square at the root's bottom-left corner (rows 24 to
// 39, y down) shows where only whole pixels show: each must be opaque, in
// the square's own colour, or clear.
std::set<std::pair<int, int>> opaqueDots(const QImage& target, QRgb colour)
{
    std::set<std::pair<int, int>> out;
    for (int y = 24; y < 40; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb p = target.pixel(x, y);
            if (p == clear)
                continue;
            EXPECT_EQ(qAlpha(p), 255) << x << "," << y;
            EXPECT_NEAR(qRed(p), qRed(colour), 2) << x << "," << y;
            EXPECT_NEAR(qGreen(p), qGreen(colour), 2) << x << "," << y;
            EXPECT_NEAR(qBlue(p), qBlue(colour), 2) << x << "," << y;
            out.emplace(x, y);
        }
    return out;
}

}  // namespace

TEST(QtCompositor, PixelArtIsMagnifiedNearestNeighbourAndUpright)
{
    Canvas c;
    c.sprite({10, 5, 20, 20});  // y up: the top edge is at 25, 15 pixels from the top
    c.paint();
    QImage e = blank();
    block(e, 10, 15, 10, 10, red);
    block(e, 20, 15, 10, 10, green);
    block(e, 10, 25, 10, 10, blue);
    block(e, 20, 25, 10, 10, white);
    EXPECT_EQ(differences(c.target, e), "");
}

TEST(QtCompositor, AMirroredSpriteSwapsItsSidesAboutItsAnchor)
{
    Canvas c;
    Layer::Ref s = c.sprite({10, 5, 20, 20});
    s->setTransform(Transform::scale(-1, 1));
    c.paint();
    QImage e = blank();
    block(e, 10, 15, 10, 10, green);
    block(e, 20, 15, 10, 10, red);
    block(e, 10, 25, 10, 10, white);
    block(e, 20, 25, 10, 10, blue);
    EXPECT_EQ(differences(c.target, e), "");
}

TEST(QtCompositor, OpacityIsInheritedAndZOrderDecidesWhatIsOnTop)
{
    Canvas c;
    Layer::Ref group = Layer::make();
    group->setFrame({0, 0, 40, 40});
    group->setOpacity(0.5);
    c.root->addSublayer(group);
    Layer::Ref square = Layer::make();
    square->setFrame({0, 0, 20, 20});
    square->setBackgroundColor({0, 0, 1, 1});
    group->addSublayer(square);
    Layer::Ref front = Layer::make();
    front->setFrame({10, 10, 20, 20});
    front->setBackgroundColor({1, 0, 0, 1});
    front->setZPosition(1);
    c.root->insertSublayer(front, 0);  // first in the list, yet drawn last
    c.paint();
    const QRgb half = c.target.pixel(5, 35);
    EXPECT_NEAR(qAlpha(half), 128, 1);
    EXPECT_NEAR(qBlue(half), 128, 1);
    EXPECT_EQ(c.target.pixel(15, 25), red);
    EXPECT_EQ(c.target.pixel(35, 35), clear);
}

TEST(QtCompositor, PaintsOnlyTheDamageAndNothingWhenNothingChanged)
{
    Canvas c;
    Layer::Ref s = c.sprite({0, 0, 10, 10});
    QtCompositor::Frame first = c.paint();
    EXPECT_EQ(c.compositor.lastPaintedArea(), 40 * 40);
    EXPECT_FALSE(first.needsFrame);

    // A mark the compositor must not touch, far from the sprite.
    c.target.setPixel(35, 5, blue);
    QtCompositor::Frame idle = c.paint();
    EXPECT_TRUE(idle.damage.isEmpty());
    EXPECT_FALSE(idle.needsFrame);
    EXPECT_EQ(c.compositor.lastPaintedArea(), 0);

    s->setPosition({25, 5});  // moved 20 points right
    c.paint();
    EXPECT_EQ(c.target.pixel(35, 5), blue);
    EXPECT_EQ(c.target.pixel(2, 32), clear);  // the old place is cleared
    EXPECT_EQ(c.target.pixel(22, 37), blue);  // bottom-left quadrant at the new place
    EXPECT_LE(c.compositor.lastPaintedArea(), 2 * 12 * 12);
}

TEST(QtCompositor, AnimationsAskForFramesUntilTheyEnd)
{
    Canvas c;
    Layer::Ref s = c.sprite({0, 0, 10, 10});
    c.paint();
    c.stage.add(s, "slide", Animation::basic("position.x", 5.0, 35.0, 1));
    c.stage.advance(0.5);
    EXPECT_TRUE(c.paint().needsFrame);
    EXPECT_EQ(c.target.pixel(16, 38), blue);  // left edge at 20 − 5 = 15
    c.stage.advance(1);
    EXPECT_FALSE(c.paint().needsFrame);
    EXPECT_EQ(c.target.pixel(16, 38), clear);
    EXPECT_EQ(c.target.pixel(1, 38), blue);
}

TEST(QtCompositor, ShadowsFollowTheContentsAlphaAndItsOffset)
{
    Canvas c;
    Layer::Ref dot = Layer::make();
    dot->setFrame({10, 20, 10, 10});
    dot->setBackgroundColor({1, 1, 1, 1});
    dot->setShadow({0, 0, 0, 1}, 1, 0, {6, -6});
    c.root->addSublayer(dot);
    c.paint();
    QImage e = blank();
    block(e, 16, 16, 10, 10, 0xFF000000);
    block(e, 10, 10, 10, 10, white);
    EXPECT_EQ(differences(c.target, e), "");

    // Blurred: dark in the middle, fading out past the edge.
    dot->setShadowRadius(4);
    c.paint();
    EXPECT_GT(qAlpha(c.target.pixel(22, 22)), 200);
    EXPECT_GT(qAlpha(c.target.pixel(27, 21)), 0);
    EXPECT_LT(qAlpha(c.target.pixel(27, 21)), 255);
    EXPECT_EQ(c.target.pixel(34, 21), clear);
    // Moving the layer moves the same shadow.
    const QImage before = c.target.copy(8, 8, 28, 28);
    dot->setPosition({dot->position().x - 4, dot->position().y});
    c.paint();
    EXPECT_EQ(c.target.copy(4, 8, 28, 28), before);
}

TEST(QtCompositor, ShapesFillAndStrokeInYUpCoordinates)
{
    Canvas c;
    Layer::Ref shape = Layer::make(LayerKind::shape);
    Path p;
    p.addRect({4, 4, 16, 8});  // y up: rows 28…36 from the top
    shape->setPath(p);
    shape->setFillColor({0, 1, 0, 1});
    shape->setStrokeColor({0, 0, 1, 1});
    shape->setLineWidth(2);
    c.root->addSublayer(shape);
    c.paint();
    EXPECT_EQ(c.target.pixel(12, 32), green);
    EXPECT_EQ(c.target.pixel(12, 35), blue);   // bottom edge, y = 4
    EXPECT_EQ(c.target.pixel(4, 32), blue);    // left edge, x = 4
    EXPECT_EQ(c.target.pixel(12, 20), clear);  // nothing above the shape

    // Half the outline, from its start.
    shape->setFillColor({});
    shape->setStrokeRange(0, 0.5);
    c.paint();
    EXPECT_EQ(c.target.pixel(12, 36), blue);    // bottom edge drawn
    EXPECT_EQ(c.target.pixel(12, 28), clear);   // top edge not
}

TEST(QtCompositor, EmitterParticlesArePaintedWhereTheyFly)
{
    Canvas c;
    Layer::Ref e = Layer::make(LayerKind::emitter);
    e->setFrame({0, 0, 40, 40});
    EmitterConfig config;
    config.position = {10, 30};
    EmitterCell cell;
    cell.contents = Image::make(1, 1, {0xFFFF0000u});
    cell.birthRate = 1;
    cell.lifetime = 10;
    cell.velocity = 10;  // to the right
    cell.scale = 4;
    config.cells = {cell};
    e->setEmitter(config);
    c.root->addSublayer(e);
    EXPECT_TRUE(c.paint().needsFrame);
    c.stage.advance(1.5);  // born at 1 s, flown 5 points
    c.paint();
    QImage expected = blank();
    block(expected, 13, 8, 4, 4, red);
    EXPECT_EQ(differences(c.target, expected), "");
}

TEST(QtCompositor, TextStaysInsideItsBoundsAndWrapsAtItsWidth)
{
    QtTextMetrics metrics;
    const Font font{13, FontWeight::semibold};
    const Size one = metrics.measure("Hello", font, 240);
    const Size wrapped = metrics.measure(std::string(30, 'w') + " " + std::string(30, 'w'), font, 240);
    EXPECT_GT(one.width, 0);
    EXPECT_LE(wrapped.width, 240);
    EXPECT_GT(wrapped.height, 1.5 * one.height);

    Canvas c;
    Layer::Ref text = Layer::make(LayerKind::text);
    text->setFrame({5, 10, 30, 20});
    TextStyle style;
    style.string = "MMMMMMMMMMMM";
    style.font = font;
    style.foregroundColor = {0, 0, 0, 1};
    text->setText(style);
    c.root->addSublayer(text);
    c.paint();
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (qAlpha(c.target.pixel(x, y)) > 0)
                ++(x >= 5 && x < 35 && y >= 10 && y < 30 ? inside : outside);
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST(QtCompositor, GradientsBordersAndContentsRects)
{
    Canvas c;
    Layer::Ref g = Layer::make(LayerKind::gradient);
    g->setFrame({0, 0, 20, 10});
    GradientStyle style;
    style.colors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    style.startPoint = {0, 0.5};
    style.endPoint = {1, 0.5};
    g->setGradient(style);
    c.root->addSublayer(g);

    Layer::Ref framed = Layer::make();
    framed->setFrame({20, 20, 20, 20});
    framed->setBorder(2, {0, 1, 0, 1});
    c.root->addSublayer(framed);

    Layer::Ref corner = c.sprite({0, 20, 10, 10});
    corner->setContentsRect({0.5, 0, 0.5, 0.5});  // the top-right pixel: green
    c.paint();

    EXPECT_GT(qRed(c.target.pixel(1, 35)), 200);   // left end red
    EXPECT_GT(qBlue(c.target.pixel(18, 35)), 200); // right end blue
    EXPECT_EQ(c.target.pixel(30, 1), green);       // border, top edge
    EXPECT_EQ(c.target.pixel(30, 10), clear);      // inside the border
    EXPECT_EQ(c.target.pixel(5, 15), green);
    EXPECT_EQ(c.target.pixel(1, 11), green);
}

TEST(QtCompositor, ARadialGradientIsAnEllipseWithItsOwnHalfAxisAlongEachSide)
{
    // 200 × 100 from the middle to the top-right corner: half-axes 100
    // along x and 50 along y, red in the middle to blue on the rim.
    Stage stage{0, 1};
    Layer::Ref root = Layer::make();
    root->setBounds({0, 0, 200, 100});
    root->setAnchorPoint({0, 0});
    Layer::Ref g = Layer::make(LayerKind::gradient);
    g->setFrame({0, 0, 200, 100});
    GradientStyle style;
    style.type = GradientStyle::Type::radial;
    style.colors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    style.startPoint = {0.5, 0.5};
    style.endPoint = {1, 1};
    g->setGradient(style);
    root->addSublayer(g);
    QImage target(200, 100, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QtCompositor compositor;
    {
        QPainter p(&target);
        compositor.render(p, stage, root);
    }
    // How far to the rim a pixel is: its share of blue.
    const auto along = [&target](int x, int y) {
        const QRgb c = target.pixel(x, y);
        return static_cast<double>(qBlue(c)) / (qRed(c) + qBlue(c));
    };
    struct Sample {
        int x, y;  // device pixels, y down; the middle is at (100, 50)
        double toRim;
    } samples[] = {
        {150, 50, 0.5}, {50, 50, 0.5}, {100, 75, 0.5}, {100, 25, 0.5},  // half-way along each half-axis
        {190, 50, 0.9}, {100, 95, 0.9}, {100, 4, 0.9},
        {135, 68, 0.5},  // on the ellipse through the half-way points: (35/100)² + (18/50)² ≈ 0.25
        {199, 99, 1}, {0, 0, 1},  // the corners lie outside the rim
    };
    for (const Sample& s : samples)
        EXPECT_NEAR(along(s.x, s.y), s.toRim, 0.03) << s.x << "," << s.y;
}

TEST(QtCompositor, PaintsAtTwiceTheScaleWithTheSameLayout)
{
    Canvas c;
    c.sprite({10, 5, 20, 20});
    QImage big(80, 80, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        c.compositor.render(p, c.stage, c.root, 2);
    }
    EXPECT_EQ(big.pixel(20, 30), red);
    EXPECT_EQ(big.pixel(59, 69), white);
    EXPECT_EQ(big.pixel(19, 30), clear);
}

TEST(QtCompositor, ASpeechBubbleIsABodyWithItsTailPointingDown)
{
    // The bubble as the overlay builds it, 60 × 30 points, its tail tip 1
    // point above the container's bottom middle.
    QImage target(80, 60, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    Stage stage;
    Layer::Ref root = Layer::make();
    root->setBounds({0, 0, 80, 60});
    root->setAnchorPoint({0, 0});
    const double W = 60, B = 30;
    Layer::Ref container = Layer::make();
    container->setBounds({0, 0, W, B + 7});
    container->setAnchorPoint({0.5, 0});
    container->setPosition({40, 10});
    Layer::Ref outline = Layer::make(LayerKind::shape);
    Path p;
    p.addRoundedRect({1, 8, W - 2, B - 2}, 9, 9);
    p.moveTo({W / 2 - 6, 9}).lineTo({W / 2, 1}).lineTo({W / 2 + 6, 9});
    outline->setPath(p);
    outline->setFillColor({1, 1, 1, 1});
    outline->setStrokeColor({0, 0, 0, 1});
    outline->setLineWidth(2);
    container->addSublayer(outline);
    root->addSublayer(container);
    QtCompositor compositor;
    {
        QPainter painter(&target);
        compositor.render(painter, stage, root);
    }
    // Device rows: the container spans y 13…50 from the top; the body 13…42.
    EXPECT_EQ(target.pixel(40, 27), white);               // inside the body
    EXPECT_EQ(qAlpha(target.pixel(40, 48)), 255);         // the tail's tip, below the body…
    EXPECT_LT(qRed(target.pixel(40, 48)), 128);           // …drawn by the stroke
    EXPECT_EQ(target.pixel(40, 45), white);               // the tail is filled like the body
    EXPECT_EQ(target.pixel(15, 48), clear);               // nothing beside the tail
    EXPECT_EQ(target.pixel(40, 5), clear);                // nothing above the bubble
}

// Sprites that share a picture share its scaled pixels; a mirrored one, a
// moved one and a changed picture must still show exactly what a fresh
// compositor shows.
TEST(QtCompositor, SharedSpritePicturesShowWhatAFreshPaintShows)
{
    Canvas canvas;
    const Layer::Ref a = canvas.sprite({2, 2, 10, 10});
    const Layer::Ref b = canvas.sprite({20, 4, 10, 10});
    b->setTransform(Transform::scale(-1, 1));
    canvas.paint();
    a->setPosition({a->position().x + 3, a->position().y + 5});
    b->setContents(Image::make(1, 1, {0xFF00FF00u}));
    canvas.paint();
    b->setContents(quadrants());
    b->setPosition({b->position().x + 1, b->position().y});
    canvas.paint();

    const QImage expected = freshlyPainted(canvas.stage, canvas.root);
    EXPECT_EQ(canvas.target, expected);
    // And the mirrored sprite really is mirrored: its top-left quarter is green.
    const QRectF bFrame(b->frame().x, 40 - b->frame().y - b->frame().height, b->frame().width, b->frame().height);
    EXPECT_EQ(canvas.target.pixel(static_cast<int>(bFrame.left()) + 1, static_cast<int>(bFrame.top()) + 1), green);
    EXPECT_EQ(canvas.target.pixel(static_cast<int>(bFrame.left()) + 6, static_cast<int>(bFrame.top()) + 1), red);
}

// The scaled pictures kept between paints have a budget of bytes, but what a
// paint draws is never dropped while it paints: a scene whose sprites take
// more than the budget shows what a fresh compositor shows, and painting it
// again scales nothing anew.
TEST(QtCompositor, ASceneOfMoreSpritesThanTheStoreHoldsIsNotScaledAnewEveryPaint)
{
    Stage stage{0, 1};
    Layer::Ref root = Layer::make();
    root->setBounds({0, 0, 1024, 1024});
    root->setAnchorPoint({0, 0});
    std::vector<Layer::Ref> sprites;
    for (int k = 0; k < 48; ++k) {  // 48 pictures of 200 x 200 pixels: about 7.5 MB
        Layer::Ref l = Layer::make();
        l->setFrame({static_cast<double>(k % 8) * 100, static_cast<double>(k / 8) * 100, 200, 200});
        l->setContents(Image::make(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u + static_cast<std::uint32_t>(k)}));
        root->addSublayer(l);
        sprites.push_back(l);
    }
    QtCompositor compositor;
    QImage target(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    const auto paint = [&] {
        QPainter p(&target);
        compositor.render(p, stage, root);
    };
    paint();
    EXPECT_EQ(compositor.spritesScaled(), 48);
    compositor.invalidate();
    paint();
    EXPECT_EQ(compositor.spritesScaled(), 48) << "the pictures of the last paint were dropped";

    // Every picture a third of a pixel on: new pictures, the old ones go.
    for (const Layer::Ref& l : sprites)
        l->setPosition({l->position().x + 1.0 / 3, l->position().y});
    paint();
    EXPECT_EQ(compositor.spritesScaled(), 96);
    EXPECT_EQ(target, freshlyPainted(stage, root, 1024, 1024));
}

// A shape on the move is drawn at whole pixels from one raster: every frame
// shows exactly what a fresh compositor shows at that time, with crisp edges
// however far between two pixels the animation has it.
TEST(QtCompositor, AMovingShapeIsDrawnAtWholePixelsAndNeverLeftBehind)
{
    Canvas canvas;
    Layer::Ref shape = canvas.blueSquare();
    canvas.stage.add(shape, "rise", Animation::basic("position", Value{Point{3, 3}}, Value{Point{23, 13}}, 1));
    for (const double t : {0.0, 0.13, 0.33, 0.34, 0.57, 0.91}) {
        canvas.stage.advance(t);
        canvas.paint();
        const QImage expected = freshlyPainted(canvas.stage, canvas.root);
        EXPECT_EQ(differences(canvas.target, expected), "") << "at " << t;
        int blues = 0, partial = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                blues += canvas.target.pixel(x, y) == blue;
                partial += canvas.target.pixel(x, y) != blue && canvas.target.pixel(x, y) != clear;
            }
        EXPECT_EQ(blues, 36) << "at " << t;
        EXPECT_EQ(partial, 0) << "at " << t;
    }
}

// A shape with a shadow on the move is drawn at whole pixels, so between two
// frames its content lands one of two ways within its rectangle. Going back
// and forth between them makes each raster once, and every frame still shows
// what a fresh compositor shows.
TEST(QtCompositor, AShapeSteppingBetweenTwoPlacementsMakesEachRasterOnce)
{
    Canvas canvas;
    Layer::Ref shape = canvas.blueSquare();
    shape->setShadow({1, 0.8, 0.3, 1}, 0.9, 3, {0, 0});
    // A long fade keeps it animated, so it is drawn at whole pixels.
    canvas.stage.add(shape, "fade", Animation::basic("opacity", Value{1.0}, Value{0.9}, 100));
    std::int64_t afterBoth = 0;
    for (int frame = 0; frame < 6; ++frame) {
        shape->setPosition({frame % 2 ? 10.7 : 10.2, 12});
        canvas.paint();
        const QImage expected = freshlyPainted(canvas.stage, canvas.root);
        EXPECT_EQ(differences(canvas.target, expected), "") << "frame " << frame;
        if (frame == 1)
            afterBoth = canvas.compositor.rastersMade();
    }
    EXPECT_EQ(afterBoth, 4);  // the shape and its shadow, each placed two ways
    EXPECT_EQ(canvas.compositor.rastersMade(), afterBoth);
}

// A swing sways through a few whole-pixel places, over and over: each
// place's raster is made once for all the sways, and every frame shows
// what a fresh compositor shows.
TEST(QtCompositor, ASwingSwayingThroughAFewPlacesRastersEachOnce)
{
    Canvas c;
    Layer::Ref swing = Layer::make(LayerKind::shape);
    swing->setStrokeColor({0.54, 0.42, 0.29, 1});
    swing->setFillColor({0.79, 0.55, 0.29, 1});
    swing->setLineWidth(1);
    c.root->addSublayer(swing);
    for (int sway = 0; sway < 3; ++sway)
        for (const int s : {-2, -1, 0, 1, 2, 1, 0, -1}) {
            Path path;
            path.moveTo({10, 36}).lineTo({10.0 + s, 20});
            path.moveTo({26, 36}).lineTo({26.0 + s, 20});
            path.addRect({8.0 + s, 17, 20, 3});
            swing->setPath(path);
            c.paint();
            EXPECT_EQ(differences(c.target, freshlyPainted(c.stage, c.root)), "") << "at " << s;
        }
    EXPECT_EQ(c.compositor.rastersMade(), 5);
}

// A glow breathes: its shadow's radius steps up and down, over and over. The
// blur comes in whole steps, so each step is blurred once for all the
// breaths, a radius within the step it shows already paints nothing, and
// moving the shadow blurs nothing again; every frame still shows what a
// fresh compositor shows.
TEST(QtCompositor, ABreathingGlowBlursEachStepOfItsShadowOnce)
{
    Canvas c;
    Layer::Ref glow = Layer::make();
    glow->setFrame({16, 16, 6, 8});
    glow->setCornerRadius(3);
    glow->setBackgroundColor({1, 0.82, 0.45, 0.55});
    glow->setShadow({1, 0.8, 0.4, 1}, 1, 2, {0, 0});
    c.root->addSublayer(glow);
    for (int breath = 0; breath < 2; ++breath)
        for (const double radius : {2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3}) {
            glow->setShadowRadius(radius);
            c.paint();
            EXPECT_EQ(differences(c.target, freshlyPainted(c.stage, c.root)), "") << "radius " << radius;
        }
    // The box once, and its shadow blurred by 1, 2, 3 and 4 pixels.
    EXPECT_EQ(c.compositor.rastersMade(), 5);

    glow->setShadowRadius(3.6);  // a blur of 2 pixels, as at 3 and 4
    c.paint();
    EXPECT_EQ(c.compositor.lastPaintedArea(), 0);

    glow->setShadow({1, 0.8, 0.4, 1}, 1, 3.6, {2, -1});
    c.paint();
    EXPECT_GT(c.compositor.lastPaintedArea(), 0);
    EXPECT_EQ(differences(c.target, freshlyPainted(c.stage, c.root)), "");
    EXPECT_EQ(c.compositor.rastersMade(), 5);
}

// Where only whole pixels show (a shaped window without a compositor), a
// layer that asks for it has its translucency drawn as opaque dots in its own
// colour, as many as its alpha and opacity say; other layers stay as they are.
TEST(QtCompositor, WhereOnlyWholePixelsShowATranslucentLayerThatAsksIsStippled)
{
    Canvas c;
    const QRgb amberHalf = qPremultiply(qRgba(255, 200, 80, 128));
    const auto halfAmber = Image::make(4, 4, std::vector<std::uint32_t>(16, amberHalf));
    Layer::Ref glow = Layer::make();
    glow->setFrame({0, 0, 16, 16});
    glow->setContents(halfAmber);
    glow->setStipplesTranslucency(true);
    c.root->addSublayer(glow);
    Layer::Ref plain = Layer::make();
    plain->setFrame({20, 0, 16, 16});
    plain->setContents(halfAmber);
    c.root->addSublayer(plain);

    const auto dots = [&c] { return opaqueDots(c.target, qRgb(255, 200, 80)); };

    c.paint();  // a composited target: translucent as drawn
    EXPECT_EQ(c.target.pixel(5, 30), amberHalf);

    c.compositor.setWholePixelsOnly(true);
    c.paint();
    const auto half = dots();
    EXPECT_EQ(half.size(), 128u);
    EXPECT_EQ(c.target.pixel(25, 30), amberHalf);  // the layer that did not ask

    glow->setOpacity(0.5);
    c.paint();
    const auto quarter = dots();
    EXPECT_EQ(quarter.size(), 64u);
    // Fading only takes dots away.
    EXPECT_TRUE(std::includes(half.begin(), half.end(), quarter.begin(), quarter.end()));

    // A sprite passing over part of it repaints that part only, and the
    // dots there meet the rest as a whole repaint has them.
    Layer::Ref passer = c.sprite({10, 2, 10, 10});
    c.paint();
    passer->setPosition({passer->position().x + 20, passer->position().y});
    c.paint();
    const QImage expected = freshlyPainted(c.stage, c.root, 40, 40, true);
    EXPECT_EQ(differences(c.target, expected), "");

    c.compositor.setWholePixelsOnly(false);
    c.paint();
    EXPECT_NEAR(qAlpha(c.target.pixel(5, 30)), 64, 1);
}

// Where only whole pixels show, a half-clear pixel shows whole, darkened
// towards black: every layer below full opacity, its own or a parent's,
// dissolves into dots of its own colour instead, whatever kind of layer it
// is, as many as its opacity says; at full opacity it is drawn as it is.
TEST(QtCompositor, WhereOnlyWholePixelsShowEveryFadingLayerDissolvesInItsOwnColour)
{
    struct Case {
        const char* name;
        std::function<Layer::Ref(Canvas&)> make;  // a 16 × 16 pale grey square at (0, 0); the layer to fade
    };
    const QRgb pale = qRgb(200, 208, 216);
    const auto addPicture = [pale](const Layer::Ref& to) {
        Layer::Ref l = Layer::make();
        l->setFrame({0, 0, 16, 16});
        l->setContents(Image::make(4, 4, std::vector<std::uint32_t>(16, pale)));
        to->addSublayer(l);
        return l;
    };
    const std::vector<Case> cases{
        {"a picture", [&](Canvas& c) { return addPicture(c.root); }},
        {"a filled box",
         [&](Canvas& c) {
             Layer::Ref l = Layer::make();
             l->setFrame({0, 0, 16, 16});
             l->setBackgroundColor({200 / 255.0, 208 / 255.0, 216 / 255.0, 1});
             c.root->addSublayer(l);
             return l;
         }},
        {"a shape",
         [&](Canvas& c) {
             Layer::Ref l = Layer::make(LayerKind::shape);
             Path path;
             path.addRect({0, 0, 16, 16});
             l->setPath(path);
             l->setFillColor({200 / 255.0, 208 / 255.0, 216 / 255.0, 1});
             c.root->addSublayer(l);
             return l;
         }},
        {"a picture in a fading parent",
         [&](Canvas& c) {
             Layer::Ref parent = Layer::make();
             parent->setFrame({0, 0, 40, 40});
             addPicture(parent);
             c.root->addSublayer(parent);
             return parent;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        c.compositor.setWholePixelsOnly(true);
        const Layer::Ref fading = k.make(c);
        const auto shown = [&] { return opaqueDots(c.target, pale).size(); };
        c.paint();
        EXPECT_EQ(shown(), 256u) << "whole";
        fading->setOpacity(0.75);
        c.paint();
        EXPECT_EQ(shown(), 192u) << "three dots in four";
        fading->setOpacity(0.25);
        c.paint();
        EXPECT_EQ(shown(), 64u) << "one dot in four";
    }
}

// A cut window's outline is a list of rectangles, row by row: a fading
// layer dissolves in whole rows, as few pieces as the layer's own, where dots
// would make a piece of every one.
TEST(QtCompositor, WhereOnlyWholePixelsShowAFadingLayerDissolvesInWholeRows)
{
    Canvas c;
    c.compositor.setWholePixelsOnly(true);
    Layer::Ref box = Layer::make();
    box->setFrame({0, 0, 16, 16});
    box->setBackgroundColor({0.8, 0.8, 0.8, 1});
    c.root->addSublayer(box);
    for (const double opacity : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(opacity);
        box->setOpacity(opacity);
        c.paint();
        int rows = 0;
        for (int y = 24; y < 40; ++y) {
            int shown = 0;
            for (int x = 0; x < 16; ++x)
                shown += c.target.pixel(x, y) != clear;
            EXPECT_TRUE(shown == 0 || shown == 16) << "row " << y << ": " << shown;
            rows += shown == 16;
        }
        EXPECT_EQ(rows, std::lround(16 * opacity));
    }
}

// A still scene is not looked at again, so every way a layer deep in the
// tree can change must still reach the next paint.
TEST(QtCompositor, AfterStillFramesEveryKindOfChangeDeepInTheTreeIsPainted)
{
    struct Case {
        const char* name;
        std::function<void(Canvas&, const Layer::Ref&)> change;
        QRgb at3x37;  // the pixel the sprite's bottom-left quadrant covered
    };
    const std::vector<Case> cases{
        {"moved", [](Canvas&, const Layer::Ref& s) { s->setPosition({30, 30}); }, clear},
        {"hidden", [](Canvas&, const Layer::Ref& s) { s->setHidden(true); }, clear},
        {"removed", [](Canvas&, const Layer::Ref& s) { s->removeFromSuperlayer(); }, clear},
        {"covered",
         [](Canvas&, const Layer::Ref& s) {
             auto patch = Layer::make();
             patch->setFrame({0, 0, 10, 10});
             patch->setBackgroundColor({0, 1, 0, 1});
             s->addSublayer(patch);
         },
         green},
        {"animation taken away",
         [](Canvas& c, const Layer::Ref& s) {
             Animation away = Animation::basic("position.x", 30.0, 30.0, 1);
             away.removedOnCompletion = false;
             away.fillMode = FillMode::forwards;
             c.stage.add(s, "away", std::move(away));
             c.stage.advance(2);
             c.paint();
             ASSERT_EQ(c.target.pixel(3, 37), clear);
             c.paint();  // held at its end: a still frame
             c.stage.remove(s, "away");  // back home
         },
         blue},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        auto group = Layer::make();
        group->setFrame({0, 0, 40, 40});
        c.root->addSublayer(group);
        auto s = Layer::make();
        s->setFrame({0, 0, 10, 10});
        s->setContents(quadrants());
        group->addSublayer(s);
        c.paint();
        ASSERT_EQ(c.target.pixel(3, 37), blue);
        c.paint();
        EXPECT_EQ(c.compositor.lastPaintedArea(), 0);
        k.change(c, s);
        c.paint();
        EXPECT_EQ(c.target.pixel(3, 37), k.at3x37);
    }
}

// A panel kept inside its screen's usable area: nothing is drawn above the
// area's top, however the scene moves; drawn anywhere again, the whole
// picture shows; kept in once more, what lay outside is cleared at once,
// though nothing in the scene changed.
TEST(QtCompositor, AClippedCompositorDrawsNothingOutsideItsAreaAndClearsItWhenTheAreaShrinks)
{
    Canvas c;
    Layer::Ref s = c.sprite({0, 0, 40, 40});  // quadrants of 20 x 20
    const IRect usable{0, 10, 40, 30};       // the top 10 rows are a panel's
    const auto topRowsClear = [&] {
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x)
                if (c.target.pixel(x, y) != clear)
                    return false;
        return true;
    };
    const auto insideAsFresh = [&] {
        const QImage fresh = freshlyPainted(c.stage, c.root);
        return differences(c.target.copy(0, 10, 40, 30), fresh.copy(0, 10, 40, 30));
    };

    c.compositor.setClip(usable);
    c.paint();
    EXPECT_TRUE(topRowsClear());
    EXPECT_EQ(insideAsFresh(), "");

    s->setPosition({s->position().x, s->position().y - 4});  // down 4 points: the top rows change
    const QtCompositor::Frame moved = c.paint();
    EXPECT_TRUE(topRowsClear());
    EXPECT_EQ(insideAsFresh(), "");
    EXPECT_GE(moved.damage.bounds().y, 10) << "damage outside the area is not painted";

    c.compositor.setClip(std::nullopt);
    c.paint();
    EXPECT_EQ(differences(c.target, freshlyPainted(c.stage, c.root)), "");

    c.compositor.setClip(usable);
    c.paint();
    EXPECT_TRUE(topRowsClear()) << "the rows left outside are cleared with no change in the scene";
    EXPECT_EQ(insideAsFresh(), "");
}
