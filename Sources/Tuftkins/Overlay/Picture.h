#pragma once
// A layer's picture and what it was painted from. The renderers paint a
// picture again only when what it is painted from changes; the key of a
// picture is the painter and the very arguments it was called with, kept by
// value, and the painter is called with those kept copies. So a key cannot
// leave out what its picture reads, and a slot that changes painter (a house
// turned mine) never keeps the old one's picture. A painter is a function or
// a lambda that captures nothing: the model reaches it only through the
// arguments. What changes smoothly is rounded to the steps a picture shows
// before it is passed, so the picture is not painted anew every tick. A
// painter that has no picture for its arguments gives none, and the layer
// shows none (or goes): never the picture of arguments the key no longer
// holds.
//
// Some painters also keep caches of their own, shared by every renderer and
// kept for the program's life (the window box's bounded): BuildArt's whole
// houses (a build is cut from them), EcoArt's critters, birds, pantry, barrel
// and log, MoodArt::thought, PackLevelCache, PorchArt's crops, mailbox,
// season, jar, lantern and pinwheel, PropArt::carpet, snailBody and
// windowBox, SproutArt::image and winFlag, and ToolPropArt's props and
// seedlings. For them a key that moves on costs a look-up, not a painting.
// Their own keys hold everything the picture reads, as the window box's look
// does (it is painted from that look alone); every other painter paints anew
// at each call.

#include <any>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

class PictureKey {
public:
    // Whether the picture last painted through this key came from `paint`
    // with arguments equal to these.
    template <class Paint, class... Args>
    bool matches(Paint paint, const Args&... args) const
    {
        const auto* last = std::any_cast<Call<Paint, Args...>>(&last_);
        if (!last)
            return false;
        if constexpr (std::is_pointer_v<Paint>)
            if (last->paint != paint)
                return false;
        return last->args == std::tie(args...);
    }

    // Paints with `paint` and copies of `args`, which the key keeps.
    template <class Paint, class... Args>
    auto paint(Paint paint, const Args&... args)
    {
        static_assert(std::is_empty_v<Paint> || std::is_function_v<std::remove_pointer_t<Paint>>,
                      "a painter reads nothing but its arguments");
        auto& call = last_.emplace<Call<Paint, Args...>>(Call<Paint, Args...>{paint, {args...}});
        return std::apply(call.paint, std::as_const(call.args));
    }

    bool isEmpty() const { return !last_.has_value(); }
    void clear() { last_.reset(); }

private:
    template <class Paint, class... Args>
    struct Call {
        Paint paint;
        std::tuple<std::decay_t<Args>...> args;
    };
    std::any last_;
};

// What `paint(args...)` paints, when `key` last painted anything else; none
// when it painted just that.
template <class Paint, class... Args>
auto repaint(PictureKey& key, Paint paint, const Args&... args)
    -> std::optional<std::decay_t<std::invoke_result_t<Paint, const std::decay_t<Args>&...>>>
{
    if (key.matches(paint, args...))
        return std::nullopt;
    return key.paint(paint, args...);
}
