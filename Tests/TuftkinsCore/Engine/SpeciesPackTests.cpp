#include "Engine/SpeciesPack.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <variant>

namespace {

// Plain ASCII stand-ins for the loader's Unicode rules.
const SpeciesPack::TextRules packAsciiRules{
    [](std::string_view name) -> std::int64_t {
        std::size_t end = name.size();
        while (end > 0 && !std::isdigit(static_cast<unsigned char>(name[end - 1])))
            --end;
        std::size_t start = end;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])))
            --start;
        return start == end ? 0 : std::stoll(std::string(name.substr(start, end - start)));
    },
    [](const std::string& text) {
        std::string lower = text;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    },
};

std::string frame(const std::string& rect, const std::string& extra = "")
{
    return "{\"frame\": " + rect + extra + "}";
}

std::string rect(const std::string& x, const std::string& y, const std::string& w, const std::string& h)
{
    return "{\"x\": " + x + ", \"y\": " + y + ", \"w\": " + w + ", \"h\": " + h + "}";
}

// `count` frames of 2 × 2 pixels, all at the sheet's corner.
std::string framesJSON(std::size_t count)
{
    std::string frames = "[";
    for (std::size_t i = 0; i < count; ++i)
        frames += (i ? "," : "") + frame(rect("0", "0", "2", "2"));
    return frames + "]";
}

SpeciesPack::Sheet sheetOf(const std::string& text)
{
    auto parsed = SpeciesPack::parseSheet(text, packAsciiRules);
    if (const auto* error = std::get_if<SpeciesPack::Error>(&parsed))
        ADD_FAILURE() << "not parsed: " << error->description;
    return std::get_if<SpeciesPack::Sheet>(&parsed) ? std::get<SpeciesPack::Sheet>(parsed) : SpeciesPack::Sheet{};
}

std::string errorOf(const std::variant<SpeciesPack::Cut, SpeciesPack::Error>& result)
{
    const auto* error = std::get_if<SpeciesPack::Error>(&result);
    return error ? error->description : "(cut)";
}

}  // namespace

TEST(SpeciesPackSheet, DocumentErrorsComeAtOnce)
{
    const std::pair<std::string, std::string> cases[] = {
        {"[1, 2]", "sheet.json is not an object"},
        {"null", "sheet.json is not an object"},
        {std::string(300, '[') + std::string(300, ']'), "sheet.json is nested too deeply"},
    };
    for (const auto& [text, expected] : cases) {
        const auto parsed = SpeciesPack::parseSheet(text, packAsciiRules);
        ASSERT_TRUE(std::holds_alternative<SpeciesPack::Error>(parsed)) << text.substr(0, 20);
        EXPECT_EQ(std::get<SpeciesPack::Error>(parsed).description, expected);
    }
    // A number beyond a double is not JSON the parser accepts: the parser's message.
    const auto overflow = SpeciesPack::parseSheet(R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 1e400, "h": 2}}]})",
                                                  packAsciiRules);
    ASSERT_TRUE(std::holds_alternative<SpeciesPack::Error>(overflow));
    EXPECT_NE(std::get<SpeciesPack::Error>(overflow).description.find("1e400"), std::string::npos);
}

TEST(SpeciesPackSheet, FrameProblemsWaitForTheImage)
{
    const SpeciesPack::Sheet sheet = sheetOf(R"({"meta": {"image": "../art/pic.png"}, "frames": []})");
    EXPECT_EQ(sheet.image, "pic.png");
    ASSERT_TRUE(sheet.framesError);
    EXPECT_EQ(sheet.framesError->description, "no frames");
    EXPECT_EQ(errorOf(SpeciesPack::cut(sheet, 8, 8)), "no frames");
}

TEST(SpeciesPackSheet, HostileFrameValues)
{
    struct Case {
        const char* label;
        std::string frame;
        std::string error;  // empty: the frame loads
        double duration;    // seconds, when it loads
    };
    const std::string r = rect("0", "0", "2", "2");
    const Case cases[] = {
        {"ordinary", frame(r, ", \"duration\": 120"), "", 0.12},
        {"negative duration", frame(r, ", \"duration\": -1"), "", 0.01},
        {"zero duration", frame(r, ", \"duration\": 0"), "", 0.01},
        {"a year long", frame(r, ", \"duration\": 31536000000"), "", 10},
        {"1e18 milliseconds", frame(r, ", \"duration\": 1e18"), "", 10},
        {"beyond 64 bits", frame(r, ", \"duration\": 18446744073709551616"), "", 0.1},
        {"1e308 is no whole 64-bit number", frame(r, ", \"duration\": 1e308"), "", 0.1},
        {"text", frame(r, ", \"duration\": \"250\""), "", 0.1},
        {"2^63 wide", frame(rect("0", "0", "9223372036854775808", "2")), "bad frame rect", 0},
        {"far beyond -2^63", frame(rect("-1e300", "0", "2", "2")), "bad frame rect", 0},
        {"width as text", frame(rect("0", "0", "\"2\"", "2")), "bad frame rect", 0},
        {"1e308 high", frame(rect("0", "0", "2", "1e308")), "bad frame rect", 0},
    };
    for (const Case& c : cases) {
        const SpeciesPack::Sheet sheet = sheetOf("{\"frames\": [" + c.frame + "]}");
        if (!c.error.empty()) {
            ASSERT_TRUE(sheet.framesError) << c.label;
            EXPECT_EQ(sheet.framesError->description, c.error) << c.label;
            continue;
        }
        EXPECT_FALSE(sheet.framesError) << c.label;
        ASSERT_EQ(sheet.durations.size(), 1u) << c.label;
        EXPECT_DOUBLE_EQ(sheet.durations[0], c.duration) << c.label;
        EXPECT_EQ(sheet.animations.at("idle").durations, sheet.durations) << c.label;
    }
}

TEST(SpeciesPackSheet, FrameSizesComeFromTheCut)
{
    // Declared 2^63 - 1 wide and 2^62 high on an 8 × 2 sheet.
    const SpeciesPack::Sheet sheet = sheetOf("{\"frames\": [" +
                                             frame(rect("0", "0", "9223372036854775807", "4611686018427387904")) + "," +
                                             frame(rect("-3", "1", "5", "7")) + "]}");
    const auto result = SpeciesPack::cut(sheet, 8, 2);
    ASSERT_TRUE(std::holds_alternative<SpeciesPack::Cut>(result)) << errorOf(result);
    const auto& cut = std::get<SpeciesPack::Cut>(result);
    EXPECT_EQ(cut.frames, (std::vector<SpeciesPack::PixelRect>{{0, 0, 8, 2}, {0, 1, 2, 1}}));
    EXPECT_EQ(cut.frameWidth, 8);
    EXPECT_EQ(cut.frameHeight, 2);

    EXPECT_EQ(errorOf(SpeciesPack::cut(sheetOf("{\"frames\": [" + frame(rect("8", "0", "1", "1")) + "]}"), 8, 2)),
              "bad frame rect");
}

TEST(SpeciesPackBudget, FrameCount)
{
    const SpeciesPack::Sheet most = sheetOf("{\"frames\": " + framesJSON(4096) + "}");
    EXPECT_FALSE(most.framesError);
    EXPECT_EQ(errorOf(SpeciesPack::cut(most, 2, 2)), "(cut)");

    const SpeciesPack::Sheet tooMany = sheetOf("{\"frames\": " + framesJSON(4097) + "}");
    ASSERT_TRUE(tooMany.framesError);
    EXPECT_EQ(tooMany.framesError->description, "too many frames (more than 4096)");
    EXPECT_TRUE(tooMany.frames.empty());
    EXPECT_EQ(errorOf(SpeciesPack::cut(tooMany, 2, 2)), "too many frames (more than 4096)");

    // Frames given by name count the same way.
    std::string named = "{";
    for (int i = 0; i < 4097; ++i)
        named += (i ? "," : "") + ("\"f " + std::to_string(i) + "\": ") + frame(rect("0", "0", "1", "1"));
    const SpeciesPack::Sheet namedSheet = sheetOf("{\"frames\": " + named + "}}");
    ASSERT_TRUE(namedSheet.framesError);
    EXPECT_EQ(namedSheet.framesError->description, "too many frames (more than 4096)");
}

TEST(SpeciesPackBudget, DecodedPixels)
{
    // Every frame is the whole 256 × 256 sheet: 256 of them are 2^24 pixels, the budget.
    const std::string whole = frame(rect("0", "0", "256", "256"));
    const auto frames = [&](int count) {
        std::string list = "[";
        for (int i = 0; i < count; ++i)
            list += (i ? "," : "") + whole;
        return "{\"frames\": " + list + "]}";
    };
    EXPECT_EQ(errorOf(SpeciesPack::cut(sheetOf(frames(256)), 256, 256)), "(cut)");
    EXPECT_EQ(errorOf(SpeciesPack::cut(sheetOf(frames(257)), 256, 256)),
              "frames too large (more than 16777216 pixels in all)");

    // A single frame of a vast sheet, and sizes whose product overflows 64 bits.
    constexpr std::int64_t huge = std::int64_t{1} << 62;
    const std::string side = std::to_string(huge);
    const SpeciesPack::Sheet vast = sheetOf("{\"frames\": [" + frame(rect("0", "0", side, side)) + "]}");
    EXPECT_EQ(errorOf(SpeciesPack::cut(vast, huge, huge)), "frames too large (more than 16777216 pixels in all)");
}

TEST(SpeciesPackBudget, AnimationEntries)
{
    // 4096 frames; one ping-pong tag over all of them has 8190 entries, and
    // the made-up idle 4096: seven tags fit, eight leave no room for the idle,
    // and a ninth tag is too many by itself.
    const std::string allFramesBackAndForth = R"("from": 0, "to": 4095, "direction": "pingpong")";
    const auto withTags = [&](int tags) {
        std::string list = "[";
        for (int i = 0; i < tags; ++i)
            list += (i ? "," : "") + ("{\"name\": \"t" + std::to_string(i) + "\", " + allFramesBackAndForth + "}");
        return "{\"frames\": " + framesJSON(4096) + ", \"meta\": {\"frameTags\": " + list + "]}}";
    };
    const SpeciesPack::Sheet seven = sheetOf(withTags(7));
    EXPECT_FALSE(seven.framesError);
    EXPECT_EQ(seven.animations.size(), 8u);
    for (const int tags : {8, 9}) {
        const SpeciesPack::Sheet sheet = sheetOf(withTags(tags));
        ASSERT_TRUE(sheet.framesError) << tags;
        EXPECT_EQ(sheet.framesError->description, "too many animation frames (more than 65536)");
        EXPECT_EQ(errorOf(SpeciesPack::cut(sheet, 2, 2)), "too many animation frames (more than 65536)");
    }

    // A tag that replaces another of the same name gives its entries back.
    std::string same = "[";
    for (int i = 0; i < 10; ++i)
        same += (i ? "," : "") + ("{\"name\": \"Walk\", " + allFramesBackAndForth + "}");
    const SpeciesPack::Sheet replaced =
        sheetOf("{\"frames\": " + framesJSON(4096) + ", \"meta\": {\"frameTags\": " + same + "]}}");
    EXPECT_FALSE(replaced.framesError);
    EXPECT_EQ(replaced.animations.at("walk").frames.size(), 8190u);
}

TEST(SpeciesPackValues, HostileNumbersAreClampedOrIgnored)
{
    struct Case {
        const char* label;
        std::string json;
        double scale;  // points per sheet pixel
        double walkSpeed;
        double jumpPower;
        double sleepiness;
    };
    const double defaultScale = 0.9 * 3;
    const Case cases[] = {
        {"a built-in species", R"({"walkSpeed": 98, "jumpPower": 0.85, "sleepiness": 1.4})", defaultScale, 98, 0.85,
         1.4},
        {"another", R"({"scale": 3, "walkSpeed": 52, "jumpPower": 1.3, "sleepiness": 0.75})", defaultScale, 52, 1.3,
         0.75},
        {"largest", R"({"scale": 1e308, "walkSpeed": 1e308, "jumpPower": 1e308, "sleepiness": 1e308})", 0.9 * 10, 300,
         2.5, 5},
        {"negative", R"({"scale": -1, "walkSpeed": -70, "jumpPower": -1, "sleepiness": -1})", 0.9 * 0.1, 5, 0.25, 0.1},
        {"zero", R"({"scale": 0, "walkSpeed": 0, "jumpPower": 0, "sleepiness": 0})", 0.9 * 0.1, 5, 0.25, 0.1},
        {"smallest double", R"({"scale": -1.7976931348623157e308, "jumpPower": 5e-324})", 0.9 * 0.1, 70, 0.25, 1},
        {"beyond 64 bits", R"({"walkSpeed": 18446744073709551616, "sleepiness": -9223372036854775809})", defaultScale,
         300, 1, 0.1},
        {"strings where numbers belong",
         R"({"scale": "1e308", "walkSpeed": "fast", "jumpPower": "-1", "sleepiness": "NaN"})",
         defaultScale, 70, 1, 1},
        {"a number beyond a double spoils the file", R"({"name": "Nope", "sleepiness": 1e400, "walkSpeed": 90})",
         defaultScale, 70, 1, 1},
        {"NaN is not JSON", R"({"jumpPower": NaN})", defaultScale, 70, 1, 1},
    };
    for (const Case& c : cases) {
        const SpeciesPack::Values values = SpeciesPack::parseSpecies(c.json, "Blob");
        EXPECT_DOUBLE_EQ(values.scale, c.scale) << c.label;
        EXPECT_DOUBLE_EQ(values.walkSpeed, c.walkSpeed) << c.label;
        EXPECT_DOUBLE_EQ(values.jumpPower, c.jumpPower) << c.label;
        EXPECT_DOUBLE_EQ(values.sleepiness, c.sleepiness) << c.label;
    }
    EXPECT_EQ(SpeciesPack::parseSpecies(R"({"name": "Nope", "sleepiness": 1e400})", "Blob").name, "Blob");
    EXPECT_EQ(SpeciesPack::parseSpecies(std::nullopt, "Moss Cat"),
              (SpeciesPack::Values{"Moss Cat", "", defaultScale, 70, 1, 1, "", "", false, "sparkle"}));
}
