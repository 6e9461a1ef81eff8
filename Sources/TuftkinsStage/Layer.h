#pragma once
// A node of the Stage's retained layer tree. A layer is owned through
// shared_ptr by its parent (and by whoever made it) and knows its parent
// weakly. Geometry is y up: `position` in the parent's bounds space names the
// point `anchorPoint` (unit coordinates of `bounds`), and `transform` turns
// the layer about that point. Siblings draw by z position, then in insertion
// order. Kinds add a shape, a gradient, a text or an emitter to what every
// layer draws (background, contents image, border, shadow).

#include "Animation.h"
#include "Emitter.h"
#include "LayerState.h"
#include "TextMetrics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stage {

enum class LayerKind { plain, shape, gradient, text, emitter };

enum class FillRule { nonZero, evenOdd };
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct ShapeStyle {
    FillRule fillRule = FillRule::nonZero;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    double miterLimit = 10;
    std::vector<double> dashPattern;  // on, off, … in points; empty draws solid
    bool operator==(const ShapeStyle&) const = default;
};

struct GradientStyle {
    enum class Type { axial, radial };
    Type type = Type::axial;
    std::vector<Color> colors;
    std::vector<double> locations;  // 0…1 per colour; evenly spread when empty
    // Unit coordinates of the bounds, y up. Radial: the centre and a point on the rim.
    Point startPoint{0.5, 0};
    Point endPoint{0.5, 1};
    bool operator==(const GradientStyle&) const = default;
};

enum class TextAlignment { natural, left, center, right };

struct TextStyle {
    std::string string;
    Font font;
    Color foregroundColor{1, 1, 1, 1};
    // Outline of the glyphs: a width in percent of the font size; negative
    // fills and outlines, positive outlines only, 0 none.
    Color strokeColor;
    double strokeWidth = 0;
    TextAlignment alignment = TextAlignment::natural;
    bool wraps = false;
    bool operator==(const TextStyle&) const = default;
};

class Layer : public std::enable_shared_from_this<Layer> {
    struct Passkey {};

public:
    using Ref = std::shared_ptr<Layer>;

    static Ref make(LayerKind kind = LayerKind::plain) { return std::make_shared<Layer>(Passkey{}, kind); }
    Layer(Passkey, LayerKind kind);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    LayerKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Model values.
    const LayerState& model() const { return model_; }
    Point position() const { return model_.position; }
    Rect bounds() const { return model_.bounds; }
    Point anchorPoint() const { return model_.anchorPoint; }
    double zPosition() const { return model_.zPosition; }
    const Transform& transform() const { return model_.transform; }
    double opacity() const { return model_.opacity; }
    bool isHidden() const { return model_.hidden; }
    const ImageRef& contents() const { return model_.contents; }

    // Setting a value a layer already has changes nothing: it marks no change
    // for the compositors, so a renderer may set its whole table every tick.
    void setPosition(Point p) { change(model_.position, p); }
    void setBounds(Rect r) { change(model_.bounds, r); }
    void setAnchorPoint(Point p) { change(model_.anchorPoint, p); }
    void setZPosition(double z) { change(model_.zPosition, z); }
    void setTransform(const Transform& t) { change(model_.transform, t); }
    void setOpacity(double o) { change(model_.opacity, o); }
    void setHidden(bool h) { change(model_.hidden, h); }
    void setContents(ImageRef image) { change(model_.contents, std::move(image)); }
    void setContentsRect(Rect r) { change(model_.contentsRect, r); }
    void setBackgroundColor(Color c) { change(model_.backgroundColor, c); }
    void setCornerRadius(double r) { change(model_.cornerRadius, r); }
    void setBorder(double width, Color color)
    {
        change(model_.borderWidth, width);
        change(model_.borderColor, color);
    }
    void setShadow(Color color, double opacity, double radius, Point offset)
    {
        change(model_.shadowColor, color);
        change(model_.shadowOpacity, opacity);
        change(model_.shadowRadius, radius);
        change(model_.shadowOffset, offset);
    }
    void setShadowRadius(double r) { change(model_.shadowRadius, r); }
    void setShadowOpacity(double o) { change(model_.shadowOpacity, o); }
    // Any change of the whole state at once (for setters not listed above).
    LayerState& editModel()
    {
        changed();
        return model_;
    }

    // The bounding box of the transformed bounds in the parent's space.
    Rect frame() const { return model_.frame(); }
    // Sets the size of the bounds and the position so that the untransformed
    // layer covers `r` in the parent's space.
    void setFrame(Rect r);

    // Contents drawn smoothly when scaled; nearest-neighbour by default, for pixel art.
    bool smoothScaling() const { return smooth_; }
    void setSmoothScaling(bool smooth);

    // Where the canvas shows whole pixels only (a shaped window without a
    // compositor), the layer's partial alpha is drawn as an ordered stipple
    // of opaque pixels: a soft glow stays seen instead of being cut away.
    // (A layer below full opacity is drawn so there anyway.) Elsewhere it
    // makes no difference.
    bool stipplesTranslucency() const { return stipple_; }
    void setStipplesTranslucency(bool on);

    // Shape layers: the path lives in the state (it animates), the rest here.
    // A path equal to the one shown is not taken: the shown one stays, and
    // nothing is drawn again.
    void setPath(Path path);
    void setFillColor(Color c) { change(model_.fillColor, c); }
    void setStrokeColor(Color c) { change(model_.strokeColor, c); }
    void setLineWidth(double w) { change(model_.lineWidth, w); }
    void setStrokeRange(double start, double end)
    {
        change(model_.strokeStart, start);
        change(model_.strokeEnd, end);
    }
    void setLineDashPhase(double phase) { change(model_.lineDashPhase, phase); }
    const ShapeStyle& shapeStyle() const { return shape_; }
    void setShapeStyle(ShapeStyle style);

    const GradientStyle& gradient() const { return gradient_; }
    void setGradient(GradientStyle style);

    const TextStyle& text() const { return text_; }
    void setText(TextStyle style);

    const EmitterConfig& emitter() const { return emitter_; }
    void setEmitter(EmitterConfig config);
    // The emitter's birth-rate factor alone (0 lets the living particles fly out).
    void setEmitterBirthRate(double rate) { change(emitter_.birthRate, rate); }

    // Counts changes of the styles above, which animations never touch.
    std::uint64_t styleRevision() const { return styleRevision_; }
    // Counts every change of what this layer or any layer below it shows:
    // model values, styles, sublayers, animations added or ended. A root
    // whose count stands still since the last paint shows the same picture,
    // unless an animation or an emitter is still running in it.
    std::uint64_t treeRevision() const { return treeRevision_; }

    // Tree.
    Ref superlayer() const { return parent_.lock(); }
    // Whether `parent` holds this layer, without taking a share of it: the
    // passes ask this of dozens of layers every frame.
    bool isSublayerOf(const Ref& parent) const
    {
        return parent && !parent_.owner_before(parent) && !parent.owner_before(parent_) && !parent_.expired();
    }
    const std::vector<Ref>& sublayers() const { return sublayers_; }
    // Appends on top of the siblings of equal z position. Adding a layer
    // removes it from its old parent first; adding an ancestor is refused.
    bool addSublayer(Ref child);
    bool insertSublayer(Ref child, std::size_t index);
    void removeFromSuperlayer();
    // The topmost ancestor (itself when it has no parent).
    Ref root();
    // The sublayers in drawing order: by z position (of the given states),
    // then insertion order.
    std::vector<Ref> sublayersInDrawingOrder() const;

    // Animations, by key, in the order they were added. Only a Stage adds or
    // removes them (it keeps their completions and transactions).
    bool hasAnimations() const { return !animations_.empty(); }
    std::vector<std::string> animationKeys() const;
    const Animation* animation(const std::string& key) const;
    // The state at a media time: the model with every animation laid over it.
    LayerState presentation(double time) const;
    // The state drawn at a media time: the same, but an animation that names
    // its pace is taken at its last step of that pace, so that faster ticks
    // or frames between its steps find nothing of it to repaint.
    LayerState pacedPresentation(double time) const;
    // Whether an animation still changes what the layer shows after `time`.
    bool isAnimating(double time) const;
    // The frames a second its running animations need at `time`: the
    // highest of their rates, infinity when one wants every display refresh,
    // 0 when none runs.
    double neededFrameRate(double time) const;

private:
    friend class Stage;
    template <class T, class U>
    void change(T& field, U&& value)
    {
        if (field == value)
            return;
        field = std::forward<U>(value);
        changed();
    }
    // Marks a change here and in every ancestor.
    void changed();
    struct Attached;
    // The media time an attached animation is drawn at: its last step at its own pace.
    static double pacedTime(const Attached& a, double time);

    struct Attached {
        std::string key;
        Animation animation;
        std::uint64_t serial = 0;
        double end = 0;  // media time its active period ends (infinity: never)
    };

    LayerKind kind_;
    std::string name_;
    LayerState model_;
    bool smooth_ = false;
    bool stipple_ = false;
    ShapeStyle shape_;
    GradientStyle gradient_;
    TextStyle text_;
    EmitterConfig emitter_;
    std::uint64_t styleRevision_ = 0;
    std::uint64_t treeRevision_ = 0;
    std::unique_ptr<EmitterSimulation> simulation_;

    std::weak_ptr<Layer> parent_;
    std::vector<Ref> sublayers_;
    std::vector<Attached> animations_;
};

}  // namespace stage
