#include "Engine/SpeciesPack.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using nlohmann::json;

namespace SpeciesPack {
namespace {

// Deeper JSON than this is refused before it can exhaust the stack of code that walks it.
constexpr int deepestNesting = 256;

struct NestedTooDeeply {};

// Parses JSON, refusing documents nested deeper than `deepestNesting`.
// Throws json::exception for malformed text and NestedTooDeeply.
json parseJSON(std::string_view text)
{
    return json::parse(text, [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= deepestNesting)
            throw NestedTooDeeply{};
        return true;
    });
}

// A JSON number with an integral value that fits; 3.0 counts, 3.5 and true do not.
std::optional<std::int64_t> integerValue(const json& value)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 is exact in a double; the range is [-2^63, 2^63).
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(d) || std::trunc(d) != d || d < -limit || d >= limit)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::int64_t> integerMember(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    return integerValue(*it);
}

const std::string* textMember(const json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// The last path component of a name given inside a pack, so a pack can only
// name files in its own folder.
std::string lastComponent(std::string name)
{
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

Error tooManyFrames() { return Error{"too many frames (more than " + std::to_string(maxFrames) + ")"}; }

Error tooManyAnimationFrames()
{
    return Error{"too many animation frames (more than " + std::to_string(maxAnimationEntries) + ")"};
}

// The frame objects in sheet order; empty when "frames" is missing or has
// any other shape, none when there are more than a pack may have.
std::optional<std::vector<const json*>> frameObjects(const json& sheet, const TextRules& rules)
{
    std::vector<const json*> result;
    const auto frames = sheet.find("frames");
    if (frames == sheet.end())
        return result;
    if ((frames->is_array() || frames->is_object()) && frames->size() > maxFrames)
        return std::nullopt;
    if (frames->is_array()) {
        for (const json& frame : *frames) {
            if (!frame.is_object())
                return std::vector<const json*>{};
            result.push_back(&frame);
        }
    } else if (frames->is_object()) {
        std::vector<std::pair<std::int64_t, const json*>> numbered;
        for (const auto& [name, frame] : frames->items()) {
            if (!frame.is_object())
                return std::vector<const json*>{};
            numbered.emplace_back(rules.frameNumber(name), &frame);
        }
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : numbered)
            result.push_back(entry.second);
    }
    return result;
}

// The named animations of "frameTags"; fails only when they need more
// entries than a pack may have.
std::optional<Error> addTags(const json& meta, const std::vector<double>& durations, const TextRules& rules,
                             SpeciesInfo::Animations& animations)
{
    const auto tags = meta.find("frameTags");
    if (tags == meta.end() || !tags->is_array())
        return std::nullopt;
    // A list holding anything but tag objects has the wrong shape: no tags at all.
    if (!std::all_of(tags->begin(), tags->end(), [](const json& tag) { return tag.is_object(); }))
        return std::nullopt;
    const auto count = static_cast<std::int64_t>(durations.size());
    std::size_t entries = 0;  // of all animations stored so far
    for (const json& tag : *tags) {
        const std::string* name = textMember(tag, "name");
        const auto from = integerMember(tag, "from");
        const auto to = integerMember(tag, "to");
        if (!name || !from || !to || *from < 0 || *to < *from || *to >= count)
            continue;
        const std::string key = rules.lowercase(*name);
        const std::string* direction = textMember(tag, "direction");
        const bool pingpong = direction && *direction == "pingpong";
        // `to` is below the frame count, so these sizes are small.
        const auto forwards = static_cast<std::size_t>(*to - *from + 1);
        const std::size_t length = pingpong && forwards > 2 ? 2 * forwards - 2 : forwards;
        const auto replaced = animations.find(key);
        const std::size_t kept = entries - (replaced != animations.end() ? replaced->second.frames.size() : 0);
        if (length > maxAnimationEntries - kept)
            return tooManyAnimationFrames();
        entries = kept + length;

        std::vector<std::int64_t> frames;
        frames.reserve(length);
        for (auto i = *from; i <= *to; ++i)
            frames.push_back(i);
        if (direction && *direction == "reverse") {
            std::reverse(frames.begin(), frames.end());
        } else if (pingpong) {
            for (auto i = *to - 1; i > *from; --i)
                frames.push_back(i);
        }
        SpeciesInfo::Animation animation;
        for (const auto index : frames)
            animation.durations.push_back(durations[static_cast<std::size_t>(index)]);
        animation.frames = std::move(frames);
        animations.insert_or_assign(key, std::move(animation));
    }
    return std::nullopt;
}

// The part of [start, start + length) inside [0, limit); empty when nothing is left.
struct Run {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
};

Run clipRun(std::int64_t start, std::int64_t length, std::int64_t limit)
{
    if (length <= 0 || start >= limit)
        return {};
    std::int64_t hi = 0;
    if (start < 0)
        hi = std::min(start + length, limit);  // negative plus positive cannot overflow
    else
        hi = length >= limit - start ? limit : start + length;
    const std::int64_t lo = std::max<std::int64_t>(start, 0);
    return hi > lo ? Run{lo, hi} : Run{};
}

}  // namespace

std::variant<Sheet, Error> parseSheet(std::string_view text, const TextRules& rules)
{
    json document;
    try {
        document = parseJSON(text);
    } catch (const json::exception& error) {
        return Error{error.what()};
    } catch (const NestedTooDeeply&) {
        return Error{"sheet.json is nested too deeply"};
    }
    if (!document.is_object())
        return Error{"sheet.json is not an object"};

    Sheet sheet;
    static const json noMeta = json::object();
    const auto metaIt = document.find("meta");
    const json& meta = metaIt != document.end() && metaIt->is_object() ? *metaIt : noMeta;
    const std::string* imageKey = textMember(meta, "image");
    sheet.image = lastComponent(imageKey ? *imageKey : std::string("sheet.png"));

    const auto frames = frameObjects(document, rules);
    if (!frames) {
        sheet.framesError = tooManyFrames();
        return sheet;
    }
    if (frames->empty()) {
        sheet.framesError = Error{"no frames"};
        return sheet;
    }
    for (const json* frame : *frames) {
        const auto rectIt = frame->find("frame");
        if (rectIt == frame->end() || !rectIt->is_object()) {
            sheet.framesError = Error{"bad frame rect"};
            return sheet;
        }
        const auto x = integerMember(*rectIt, "x");
        const auto y = integerMember(*rectIt, "y");
        const auto w = integerMember(*rectIt, "w");
        const auto h = integerMember(*rectIt, "h");
        if (!x || !y || !w || !h) {
            sheet.framesError = Error{"bad frame rect"};
            return sheet;
        }
        sheet.frames.push_back(PixelRect{*x, *y, *w, *h});
        // Missing or not a whole number of milliseconds: a tenth of a second.
        const auto milliseconds = integerMember(*frame, "duration");
        const std::int64_t shown =
            milliseconds ? std::clamp(*milliseconds, shortestFrameMilliseconds, longestFrameMilliseconds) : 100;
        sheet.durations.push_back(static_cast<double>(shown) / 1000);
    }

    if (auto error = addTags(meta, sheet.durations, rules, sheet.animations)) {
        sheet.framesError = std::move(*error);
        return sheet;
    }
    if (!sheet.animations.contains("idle")) {
        std::size_t entries = 0;
        for (const auto& [name, animation] : sheet.animations)
            entries += animation.frames.size();
        if (sheet.frames.size() > maxAnimationEntries - entries) {
            sheet.framesError = tooManyAnimationFrames();
            return sheet;
        }
        SpeciesInfo::Animation idle;
        for (std::size_t i = 0; i < sheet.frames.size(); ++i)
            idle.frames.push_back(static_cast<std::int64_t>(i));
        idle.durations = sheet.durations;
        sheet.animations.emplace("idle", std::move(idle));
    }
    return sheet;
}

std::variant<Cut, Error> cut(const Sheet& sheet, std::int64_t sheetWidth, std::int64_t sheetHeight)
{
    if (sheet.framesError)
        return *sheet.framesError;
    if (sheet.frames.empty())
        return Error{"no frames"};
    if (sheet.frames.size() > maxFrames)
        return tooManyFrames();
    Cut result;
    result.frames.reserve(sheet.frames.size());
    std::int64_t pixels = 0;
    for (const PixelRect& frame : sheet.frames) {
        const Run columns = clipRun(frame.x, frame.w, sheetWidth);
        const Run rows = clipRun(frame.y, frame.h, sheetHeight);
        if (columns.hi == columns.lo || rows.hi == rows.lo)
            return Error{"bad frame rect"};
        const std::int64_t w = columns.hi - columns.lo;
        const std::int64_t h = rows.hi - rows.lo;
        // w × h and the running total are compared by division, so a huge
        // sheet size cannot overflow them.
        if (w > (maxFramePixels - pixels) / h)
            return Error{"frames too large (more than " + std::to_string(maxFramePixels) + " pixels in all)"};
        pixels += w * h;
        result.frames.push_back(PixelRect{columns.lo, rows.lo, w, h});
        result.frameWidth = std::max(result.frameWidth, w);
        result.frameHeight = std::max(result.frameHeight, h);
    }
    return result;
}

Values parseSpecies(std::optional<std::string_view> text, std::string defaultName)
{
    Values values;
    values.name = std::move(defaultName);
    if (!text)
        return values;
    json object;
    try {
        object = parseJSON(*text);
    } catch (...) {
        return values;
    }
    if (!object.is_object())
        return values;

    const auto copyText = [&](const char* key, std::string& field) {
        if (const std::string* value = textMember(object, key))
            field = *value;
    };
    // A number that is not finite counts as missing; the rest is clamped.
    const auto number = [&](const char* key, double fallback, Range range) {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_number())
            return fallback;
        const double v = it->get<double>();
        return std::isfinite(v) ? range.clamp(v) : fallback;
    };
    copyText("name", values.name);
    copyText("element", values.element);
    values.scale = 0.9 * number("scale", 3, scaleRange);
    values.walkSpeed = number("walkSpeed", values.walkSpeed, walkSpeedRange);
    values.jumpPower = number("jumpPower", values.jumpPower, jumpPowerRange);
    values.sleepiness = number("sleepiness", values.sleepiness, sleepinessRange);
    copyText("description", values.blurb);
    copyText("family", values.family);
    if (const auto it = object.find("flies"); it != object.end() && it->is_boolean())
        values.flies = it->get<bool>();
    copyText("special", values.special);
    return values;
}

}  // namespace SpeciesPack
