#include "SpriteLibrary.h"
#include "TempFolder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <sys/stat.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

void writeFile(const fs::path& file, std::string_view bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

// Non-premultiplied colour of the standard sheet: every pixel differs, so a
// wrong cut shows.
QRgb packPixelColour(int x, int y) { return qRgba(10 + 30 * x, 20 + 100 * y, 7, 255); }

// Writes a PNG through our own file write, so non-UTF-8 paths work too.
void writePNG(const fs::path& file, int width, int height, const std::function<QRgb(int, int)>& colour = packPixelColour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour(x, y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode PNG");
    writeFile(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

json rect(int x, int y, int w, int h) { return {{"frame", {{"x", x}, {"y", y}, {"w", w}, {"h", h}}}}; }

// Four 2×2 frames side by side on the 8×2 standard sheet.
json fourFrames() { return json::array({rect(0, 0, 2, 2), rect(2, 0, 2, 2), rect(4, 0, 2, 2), rect(6, 0, 2, 2)}); }

json standardSheet() { return {{"frames", fourFrames()}}; }

// A pack folder with "sheet.json" and an 8×2 "sheet.png".
fs::path makePack(const fs::path& parent, const std::string& name, const std::string& sheetJSON)
{
    const fs::path folder = parent / name;
    writeFile(folder / "sheet.json", sheetJSON);
    writePNG(folder / "sheet.png", 8, 2);
    return folder;
}

fs::path makePack(const fs::path& parent, const std::string& name, const json& sheet = standardSheet())
{
    return makePack(parent, name, sheet.dump());
}

std::string loadFailure(const fs::path& folder)
{
    try {
        const auto species = SpriteLibrary::load(folder);
        return species ? "(loaded)" : "(not a pack)";
    } catch (const SpriteLibrary::LoadError& error) {
        return error.description;
    }
}

LoadedSpecies loadPack(const fs::path& folder)
{
    auto species = SpriteLibrary::load(folder);
    if (!species)
        throw std::runtime_error("not a pack: " + folder.string());
    return std::move(*species);
}

// The expected frame: the standard sheet's pixels of that rectangle.
std::vector<std::uint32_t> sheetPixels(int x, int y, int w, int h)
{
    std::vector<std::uint32_t> pixels;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            pixels.push_back(qPremultiply(packPixelColour(column, row)));
    return pixels;
}

struct CapturedLog {
    std::vector<std::string> lines;
    SpriteLibrary::LogSink sink()
    {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

}  // namespace

TEST(SpriteLibraryLoad, CutsEveryFrameByItsOwnRectangle)
{
    TempFolder temp;
    // Frames of different sizes anywhere on the sheet, listed out of sheet order.
    const json sheet = {{"frames", json::array({rect(5, 1, 3, 1), rect(0, 0, 2, 2), rect(3, 0, 1, 2)})}};
    const LoadedSpecies species = loadPack(makePack(temp.path(), "blob", sheet));

    ASSERT_EQ(species.frames.size(), 3u);
    EXPECT_EQ(*species.frames[0], Image(3, 1, sheetPixels(5, 1, 3, 1)));
    EXPECT_EQ(*species.frames[1], Image(2, 2, sheetPixels(0, 0, 2, 2)));
    EXPECT_EQ(*species.frames[2], Image(1, 2, sheetPixels(3, 0, 1, 2)));
    // The largest width and the largest height, possibly of different frames.
    EXPECT_EQ(species.info.frameWidth, 3);
    EXPECT_EQ(species.info.frameHeight, 2);
    ASSERT_EQ(species.info.masks.size(), 3u);
    EXPECT_EQ(species.info.masks[0].size(), 3u);
    EXPECT_EQ(species.info.masks[2].size(), 2u);
    EXPECT_EQ(species.info.id, "blob");
}

TEST(SpriteLibraryLoad, FramesArePremultiplied)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "ghost";
    writeFile(folder / "sheet.json", json{{"frames", json::array({rect(0, 0, 1, 1)})}}.dump());
    const QRgb translucent = qRgba(200, 100, 50, 128);
    writePNG(folder / "sheet.png", 1, 1, [&](int, int) { return translucent; });

    const LoadedSpecies species = loadPack(folder);
    EXPECT_EQ(species.frames[0]->pixel(0, 0), qPremultiply(translucent));
}

TEST(SpriteLibraryLoad, AnyDecodableImageFormatIsRead)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "blob";
    writeFile(folder / "sheet.json", json{{"frames", json::array({rect(0, 0, 2, 1)})}, {"meta", {{"image", "art.bmp"}}}}.dump());
    QImage image(2, 1, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(image.save(QString::fromStdString((folder / "art.bmp").string()), "BMP"));
    EXPECT_EQ(loadPack(folder).frames[0]->pixel(1, 0), qRgb(1, 2, 3));
}

TEST(SpriteLibraryLoad, DurationsAreWholeMillisecondsElseATenth)
{
    TempFolder temp;
    json frames = fourFrames();
    frames[0]["duration"] = 120;
    frames[1]["duration"] = 80.5;  // not an integer
    frames[2]["duration"] = 40.0;  // integral, so an integer
    frames[3]["duration"] = "250";
    const LoadedSpecies species = loadPack(makePack(temp.path(), "blob", json{{"frames", frames}}));
    const auto& idle = species.info.animations.at("idle");
    EXPECT_EQ(idle.frames, (std::vector<std::int64_t>{0, 1, 2, 3}));
    ASSERT_EQ(idle.durations.size(), 4u);
    EXPECT_DOUBLE_EQ(idle.durations[0], 0.12);
    EXPECT_DOUBLE_EQ(idle.durations[1], 0.1);
    EXPECT_DOUBLE_EQ(idle.durations[2], 0.04);
    EXPECT_DOUBLE_EQ(idle.durations[3], 0.1);
}

TEST(SpriteLibraryLoad, NoTagsGiveOneIdleOfEveryFrame)
{
    TempFolder temp;
    const LoadedSpecies species = loadPack(makePack(temp.path(), "blob"));
    ASSERT_EQ(species.info.animations.size(), 1u);
    EXPECT_EQ(species.info.animations.at("idle"),
              (SpeciesInfo::Animation{{0, 1, 2, 3}, {0.1, 0.1, 0.1, 0.1}}));
}

TEST(SpriteLibraryLoad, ObjectFramesAreOrderedByTheNumberEndingTheirNames)
{
    TempFolder temp;
    // Keys in byte order would be "a 1", "a 10", "a 2".
    const json sheet = {{"frames", {{"a 10", rect(4, 0, 2, 2)}, {"a 2", rect(2, 0, 2, 2)}, {"a 1", rect(0, 0, 2, 2)}}}};
    const LoadedSpecies species = loadPack(makePack(temp.path(), "blob", sheet));
    ASSERT_EQ(species.frames.size(), 3u);
    EXPECT_EQ(*species.frames[0], Image(2, 2, sheetPixels(0, 0, 2, 2)));
    EXPECT_EQ(*species.frames[1], Image(2, 2, sheetPixels(2, 0, 2, 2)));
    EXPECT_EQ(*species.frames[2], Image(2, 2, sheetPixels(4, 0, 2, 2)));
}

TEST(SpriteLibraryLoad, ImageNameKeepsOnlyItsLastComponent)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "blob";
    writeFile(folder / "sheet.json", json{{"frames", fourFrames()}, {"meta", {{"image", "../other/art.png"}}}}.dump());
    writePNG(folder / "art.png", 8, 2);
    writePNG(temp.path() / "other" / "art.png", 8, 2, [](int, int) { return qRgba(0, 0, 0, 0); });
    // The pack's own art.png, not the one in ../other.
    EXPECT_EQ(*loadPack(folder).frames[0], Image(2, 2, sheetPixels(0, 0, 2, 2)));
}

TEST(SpriteLibraryLoad, FolderWithoutSheetIsNotAPack)
{
    TempFolder temp;
    writeFile(temp.path() / "stray.txt", "hello");
    fs::create_directories(temp.path() / "empty");
    writePNG(temp.path() / "onlyImage" / "sheet.png", 8, 2);
    EXPECT_EQ(loadFailure(temp.path() / "stray.txt"), "(not a pack)");
    EXPECT_EQ(loadFailure(temp.path() / "empty"), "(not a pack)");
    EXPECT_EQ(loadFailure(temp.path() / "onlyImage"), "(not a pack)");
    EXPECT_EQ(loadFailure(temp.path() / "missing"), "(not a pack)");
}

TEST(SpriteLibraryLoad, FailuresNameTheirCause)
{
    struct Case {
        const char* label;
        std::function<void(const fs::path& folder)> make;
        std::string expected;
    };
    const auto sheetText = [](std::string text) {
        return [text](const fs::path& folder) {
            writeFile(folder / "sheet.json", text);
            writePNG(folder / "sheet.png", 8, 2);
        };
    };
    const auto framesValue = [&](std::string frames) { return sheetText("{\"frames\": " + frames + "}"); };
    const auto oneRect = [&](std::string frame) { return framesValue("[{\"frame\": " + frame + "}]"); };

    const Case cases[] = {
        {"sheet.json is a folder",
         [](const fs::path& folder) { fs::create_directories(folder / "sheet.json"); }, "sheet.json: Is a directory"},
        {"sheet.json is a FIFO",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             ASSERT_EQ(::mkfifo((folder / "sheet.json").c_str(), 0600), 0);
         },
         "sheet.json: not a regular file"},
        {"array", sheetText("[1, 2]"), "sheet.json is not an object"},
        {"text", sheetText("\"frames\""), "sheet.json is not an object"},
        {"null", sheetText("null"), "sheet.json is not an object"},
        {"image missing", [](const fs::path& folder) { writeFile(folder / "sheet.json", standardSheet().dump()); },
         "can't read sheet.png"},
        {"image missing is reported before missing frames",
         [](const fs::path& folder) { writeFile(folder / "sheet.json", "{}"); }, "can't read sheet.png"},
        {"named image missing",
         [](const fs::path& folder) {
             writeFile(folder / "sheet.json", R"({"meta": {"image": "art/pic.png"}, "frames": []})");
             writePNG(folder / "sheet.png", 8, 2);
         },
         "can't read pic.png"},
        {"image not decodable",
         [](const fs::path& folder) {
             writeFile(folder / "sheet.json", standardSheet().dump());
             writeFile(folder / "sheet.png", "\x89PNG\r\n\x1a\nnot really");
         },
         "can't read sheet.png"},
        {"image is a folder",
         [](const fs::path& folder) {
             writeFile(folder / "sheet.json", standardSheet().dump());
             fs::create_directories(folder / "sheet.png");
         },
         "can't read sheet.png"},
        {"frames missing", sheetText("{}"), "no frames"},
        {"frames empty array", framesValue("[]"), "no frames"},
        {"frames empty object", framesValue("{}"), "no frames"},
        {"frames a number", framesValue("5"), "no frames"},
        {"a frame that is not an object", framesValue(R"([{"frame": {"x":0,"y":0,"w":2,"h":2}}, 7])"), "no frames"},
        {"a named frame that is not an object", framesValue(R"({"a 1": {"frame": {"x":0,"y":0,"w":2,"h":2}}, "a 2": []})"),
         "no frames"},
        {"no rectangle", framesValue(R"([{"duration": 100}])"), "bad frame rect"},
        {"rectangle not an object", oneRect("[0, 0, 2, 2]"), "bad frame rect"},
        {"height missing", oneRect(R"({"x":0,"y":0,"w":2})"), "bad frame rect"},
        {"width as text", oneRect(R"({"x":0,"y":0,"w":"2","h":2})"), "bad frame rect"},
        {"fractional x", oneRect(R"({"x":0.5,"y":0,"w":2,"h":2})"), "bad frame rect"},
        {"boolean y", oneRect(R"({"x":0,"y":true,"w":2,"h":2})"), "bad frame rect"},
        {"beyond the right edge", oneRect(R"({"x":8,"y":0,"w":2,"h":2})"), "bad frame rect"},
        {"below the bottom", oneRect(R"({"x":0,"y":2,"w":2,"h":2})"), "bad frame rect"},
        {"left of the sheet", oneRect(R"({"x":-2,"y":0,"w":2,"h":2})"), "bad frame rect"},
        {"far left, huge width overflowing nothing", oneRect(R"({"x":-9223372036854775807,"y":0,"w":9,"h":2})"),
         "bad frame rect"},
        {"zero width", oneRect(R"({"x":0,"y":0,"w":0,"h":2})"), "bad frame rect"},
        {"negative height", oneRect(R"({"x":0,"y":1,"w":2,"h":-1})"), "bad frame rect"},
        {"beyond 64 bits", oneRect(R"({"x":0,"y":0,"w":18446744073709551616,"h":2})"), "bad frame rect"},
        {"a later frame is bad", framesValue(R"([{"frame": {"x":0,"y":0,"w":2,"h":2}}, {"frame": {"x":0,"y":5,"w":2,"h":2}}])"),
         "bad frame rect"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        const fs::path folder = temp.path() / "blob";
        c.make(folder);
        EXPECT_EQ(loadFailure(folder), c.expected) << c.label;
    }
}

TEST(SpriteLibraryLoad, MalformedSheetReportsTheParserMessage)
{
    TempFolder temp;
    const std::string text = R"({"frames": [)";
    std::string parserMessage;
    try {
        const json parsed = json::parse(text);
    } catch (const json::parse_error& error) {
        parserMessage = error.what();
    }
    ASSERT_FALSE(parserMessage.empty());
    EXPECT_EQ(loadFailure(makePack(temp.path(), "blob", text)), parserMessage);
    EXPECT_NE(loadFailure(makePack(temp.path(), "empty", std::string())), "(loaded)");
}

TEST(SpriteLibraryLoad, DeeplyNestedJSONIsRefusedWithoutCrashing)
{
    TempFolder temp;
    constexpr int depth = 200000;
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    const std::string sheet = standardSheet().dump();
    // Deep nesting inside an ignored key of an otherwise good sheet.
    const std::string deepSheet = "{\"junk\": " + deep + ", " + sheet.substr(1);
    EXPECT_EQ(loadFailure(makePack(temp.path(), "deep", deepSheet)), "sheet.json is nested too deeply");

    // Ordinary nesting in ignored keys is fine.
    const std::string modest = std::string(50, '[') + std::string(50, ']');
    EXPECT_EQ(loadFailure(makePack(temp.path(), "modest", "{\"junk\": " + modest + ", " + sheet.substr(1))), "(loaded)");

    // A deep species.json only gives the defaults.
    const fs::path folder = makePack(temp.path(), "deep species");
    writeFile(folder / "species.json", "{\"name\": \"Deep\", \"junk\": " + deep + "}");
    EXPECT_EQ(loadPack(folder).info.name, "Deep Species");
}

TEST(SpriteLibraryLoad, RectanglesAreClippedToTheSheet)
{
    TempFolder temp;
    const std::string frames = R"({"frames": [
        {"frame": {"x": -1, "y": 0, "w": 3, "h": 2}},
        {"frame": {"x": 6.0, "y": 1, "w": 5, "h": 4}}
    ]})";
    const LoadedSpecies species = loadPack(makePack(temp.path(), "blob", frames));
    EXPECT_EQ(*species.frames[0], Image(2, 2, sheetPixels(0, 0, 2, 2)));
    EXPECT_EQ(*species.frames[1], Image(2, 1, sheetPixels(6, 1, 2, 1)));
    EXPECT_EQ(species.info.masks[1].size(), 2u);
    // The frame size is that of the largest cut, not the rectangle as written:
    // a creature is drawn and hit-tested at the size of its pictures.
    EXPECT_EQ(species.info.frameWidth, 2);
    EXPECT_EQ(species.info.frameHeight, 2);
}

TEST(SpriteLibraryLoad, HugeRectanglesAreClippedWithoutOverflow)
{
    TempFolder temp;
    const std::string frames = R"({"frames": [
        {"frame": {"x": 0, "y": 0, "w": 9223372036854775807, "h": 9223372036854775807}},
        {"frame": {"x": 7, "y": 1, "w": 9223372036854775807, "h": 4611686018427387904}}
    ]})";
    const LoadedSpecies species = loadPack(makePack(temp.path(), "blob", frames));
    EXPECT_EQ(*species.frames[0], Image(8, 2, sheetPixels(0, 0, 8, 2)));
    EXPECT_EQ(*species.frames[1], Image(1, 1, sheetPixels(7, 1, 1, 1)));
    EXPECT_EQ(species.info.frameWidth, 8);
    EXPECT_EQ(species.info.frameHeight, 2);
}

namespace {

// A black-and-white PNG (one bit per pixel): tiny on disk and when decoded,
// however large its size.
std::string blackAndWhitePNG(std::uint32_t width, std::uint32_t height)
{
    const auto crc32 = [](std::string_view bytes) {
        std::uint32_t crc = 0xffffffffu;
        for (const char byte : bytes) {
            crc ^= static_cast<unsigned char>(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return crc ^ 0xffffffffu;
    };
    const auto bigEndian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                           static_cast<char>(value)};
    };
    const auto chunk = [&](std::string_view type, const std::string& data) {
        const std::string typed = std::string(type) + data;
        return bigEndian(static_cast<std::uint32_t>(data.size())) + typed + bigEndian(crc32(typed));
    };
    // 1-bit grey, deflate, no filter, no interlace.
    const std::string header = bigEndian(width) + bigEndian(height) + std::string("\x01\x00\x00\x00\x00", 5);
    // Every row: filter byte 0, then the row's bits, all black.
    const QByteArray rows(static_cast<qsizetype>(height) * (1 + (width + 7) / 8), '\0');
    const QByteArray compressed = qCompress(rows).mid(4);  // drop Qt's length prefix, keep the zlib stream
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", compressed.toStdString()) + chunk("IEND", "");
}

}  // namespace

TEST(SpriteLibraryLoad, HugeSheetIsRefusedRatherThanExpanded)
{
    const std::tuple<std::uint32_t, std::uint32_t, std::string> cases[] = {
        {16, 2, "(loaded)"},
        {9000, 8000, "can't read sheet.png"},
    };
    for (const auto& [width, height, expected] : cases) {
        TempFolder temp;
        const fs::path folder = temp.path() / "giant";
        writeFile(folder / "sheet.json", json{{"frames", json::array({rect(0, 0, 2, 2)})}}.dump());
        writeFile(folder / "sheet.png", blackAndWhitePNG(width, height));
        EXPECT_EQ(loadFailure(folder), expected) << width << " x " << height;
    }
}

TEST(SpriteLibraryLoad, FrameTags)
{
    TempFolder temp;
    // Six frames, frame i shows for (i + 1) × 10 ms.
    json frames = json::array();
    for (int i = 0; i < 6; ++i) {
        json frame = rect(i % 4 * 2, i / 4, 2, 1);
        frame["duration"] = (i + 1) * 10;
        frames.push_back(frame);
    }
    const std::string tags = R"([
        {"name": "pingpong", "from": 2, "to": 5, "direction": "pingpong"},
        {"name": "reverse", "from": 2, "to": 5, "direction": "reverse"},
        {"name": "forwards", "from": 2, "to": 5, "direction": "sideways"},
        {"name": "single pingpong", "from": 3, "to": 3, "direction": "pingpong"},
        {"name": "pair pingpong", "from": 3, "to": 4, "direction": "pingpong"},
        {"name": "last frame", "from": 5, "to": 5},
        {"name": "Shouting", "from": 1.0, "to": 2},
        {"name": "past the end", "from": 0, "to": 6},
        {"name": "backwards", "from": 3, "to": 2},
        {"name": "negative", "from": -1, "to": 2},
        {"name": "fractional", "from": 0.5, "to": 2},
        {"name": 7, "from": 0, "to": 1},
        {"name": "no end", "from": 0},
        {"name": "Walk", "from": 0, "to": 0},
        {"name": "walk", "from": 1, "to": 1},
        {"name": "look", "from": 2, "to": 2},
        {"name": "LOOK", "from": 3, "to": 3}
    ])";
    const std::string sheet =
        "{\"frames\": " + frames.dump() + ", \"meta\": {\"frameTags\": " + tags + ", \"image\": \"sheet.png\"}}";
    const LoadedSpecies species = loadPack(makePack(temp.path(), "blob", sheet));

    const auto frameList = [](std::initializer_list<std::int64_t> indices) {
        SpeciesInfo::Animation animation;
        for (const auto i : indices) {
            animation.frames.push_back(i);
            animation.durations.push_back(static_cast<double>(i + 1) * 10 / 1000);
        }
        return animation;
    };
    const SpeciesInfo::Animations expected = {
        {"pingpong", frameList({2, 3, 4, 5, 4, 3})},
        {"reverse", frameList({5, 4, 3, 2})},
        {"forwards", frameList({2, 3, 4, 5})},
        {"single pingpong", frameList({3})},
        {"pair pingpong", frameList({3, 4})},
        {"last frame", frameList({5})},
        {"shouting", frameList({1, 2})},
        {"walk", frameList({1})},  // the later of "Walk" and "walk"
        {"look", frameList({3})},  // the later of "look" and "LOOK"
        {"idle", frameList({0, 1, 2, 3, 4, 5})},
    };
    EXPECT_EQ(species.info.animations, expected);
}

TEST(SpriteLibraryLoad, IdleTagReplacesTheMadeUpIdle)
{
    TempFolder temp;
    json sheet = standardSheet();
    sheet["meta"]["frameTags"] = json::array({{{"name", "Idle"}, {"from", 2}, {"to", 3}}});
    const LoadedSpecies species = loadPack(makePack(temp.path(), "blob", sheet));
    EXPECT_EQ(species.info.animations.at("idle").frames, (std::vector<std::int64_t>{2, 3}));
}

TEST(SpriteLibraryLoad, TagListWithANonObjectHasNoTags)
{
    TempFolder temp;
    json sheet = standardSheet();
    sheet["meta"]["frameTags"] = json::array({{{"name", "walk"}, {"from", 0}, {"to", 1}}, "jump"});
    const LoadedSpecies species = loadPack(makePack(temp.path(), "blob", sheet));
    EXPECT_EQ(species.info.animations.size(), 1u);
    EXPECT_TRUE(species.info.animations.contains("idle"));
}

TEST(SpriteLibraryLoad, SpeciesValues)
{
    struct Case {
        const char* label;
        std::string folderName;
        std::optional<std::string> speciesJSON;  // none: no file
        std::string name;
        std::string element;
        double scale;
        double walkSpeed;
        double jumpPower;
        double sleepiness;
        std::string blurb;
        std::string family;
        bool flies;
        std::string special;
    };
    const double defaultScale = 0.9 * 3;
    const Case cases[] = {
        {"no file", "moss cat", std::nullopt, "Moss Cat", "", defaultScale, 70, 1, 1, "", "", false, "sparkle"},
        {"camel case folder", "fireFox", std::nullopt, "Firefox", "", defaultScale, 70, 1, 1, "", "", false, "sparkle"},
        {"accented and spaced folder", "élan  VITAL", std::nullopt, "Élan  Vital", "", defaultScale, 70, 1, 1, "", "",
         false, "sparkle"},
        {"every value",
         "blob",
         R"({"name": "Blobby", "element": "water", "scale": 2, "walkSpeed": 55.5, "jumpPower": 1.5,
             "sleepiness": 0.5, "description": "A wobbly friend.", "family": "Jellies", "flies": true,
             "special": "bubbles", "unknown": [1, 2]})",
         "Blobby", "water", 1.8, 55.5, 1.5, 0.5, "A wobbly friend.", "Jellies", true, "bubbles"},
        {"wrong types",
         "blob",
         R"({"name": 5, "element": null, "scale": "big", "walkSpeed": true, "jumpPower": [2],
             "sleepiness": {"x": 1}, "description": 1, "family": false, "flies": 1, "special": ["fire"]})",
         "Blob", "", defaultScale, 70, 1, 1, "", "", false, "sparkle"},
        {"not an object", "blob", R"(["name", "Blobby"])", "Blob", "", defaultScale, 70, 1, 1, "", "", false, "sparkle"},
        {"not JSON", "blob", R"({"name": "Blobby",)", "Blob", "", defaultScale, 70, 1, 1, "", "", false, "sparkle"},
        {"empty", "blob", "", "Blob", "", defaultScale, 70, 1, 1, "", "", false, "sparkle"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        const fs::path folder = makePack(temp.path(), c.folderName);
        if (c.speciesJSON)
            writeFile(folder / "species.json", *c.speciesJSON);
        const SpeciesInfo info = loadPack(folder).info;
        EXPECT_EQ(info.id, c.folderName) << c.label;
        EXPECT_EQ(info.name, c.name) << c.label;
        EXPECT_EQ(info.element, c.element) << c.label;
        EXPECT_DOUBLE_EQ(info.scale, c.scale) << c.label;
        EXPECT_DOUBLE_EQ(info.walkSpeed, c.walkSpeed) << c.label;
        EXPECT_DOUBLE_EQ(info.jumpPower, c.jumpPower) << c.label;
        EXPECT_DOUBLE_EQ(info.sleepiness, c.sleepiness) << c.label;
        EXPECT_EQ(info.blurb, c.blurb) << c.label;
        EXPECT_EQ(info.family, c.family) << c.label;
        EXPECT_EQ(info.flies, c.flies) << c.label;
        EXPECT_EQ(info.special, c.special) << c.label;
    }
}

TEST(SpriteLibraryLoad, UnreadableSpeciesFileGivesDefaults)
{
    TempFolder temp;
    const fs::path folder = makePack(temp.path(), "blob");
    fs::create_directories(folder / "species.json");
    EXPECT_EQ(loadPack(folder).info.name, "Blob");
}

TEST(SpriteLibraryLoad, HeadTopComesFromTheLoadedIdleMask)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "blob";
    writeFile(folder / "sheet.json", json{{"frames", json::array({rect(0, 0, 4, 4)})}}.dump());
    // Rows 0 and 1 clear, row 2 opaque: the head is 2 pixels above the feet.
    writePNG(folder / "sheet.png", 4, 4, [](int, int y) { return qRgba(9, 9, 9, y >= 2 ? 255 : 0); });
    const SpeciesInfo info = loadPack(folder).info;
    EXPECT_DOUBLE_EQ(info.headTop, 2 * 0.9 * 3);
}

TEST(SpriteLibraryLoadAll, PacksOverTheBudgetAreSkippedWithTheReason)
{
    TempFolder temp;
    const fs::path builtIn = temp.path() / "builtin";
    json many = json::array();
    for (int i = 0; i < 4097; ++i)
        many.push_back(rect(i % 4 * 2, 0, 2, 2));
    makePack(builtIn, "crowd", json{{"frames", many}});
    // 257 frames of the whole 256 × 256 sheet: one frame past 2^24 pixels.
    const fs::path giant = builtIn / "giant";
    json whole = json::array();
    for (int i = 0; i < 257; ++i)
        whole.push_back(rect(0, 0, 256, 256));
    writeFile(giant / "sheet.json", json{{"frames", whole}}.dump());
    writePNG(giant / "sheet.png", 256, 256);
    makePack(builtIn, "fine");

    CapturedLog log;
    const auto species = SpriteLibrary::loadAll({builtIn, std::nullopt}, log.sink());
    EXPECT_EQ(species.size(), 1u);
    EXPECT_TRUE(species.contains("fine"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "Tuftkins: skipping species at " + (builtIn / "crowd").string() +
                                 ": too many frames (more than 4096)",
                             "Tuftkins: skipping species at " + giant.string() +
                                 ": frames too large (more than 16777216 pixels in all)",
                         }));
}

TEST(SpriteLibraryLoad, MasksOfTrimmedFramesHaveTheirOwnWidth)
{
    TempFolder temp;
    const json sheet = {{"frames", json::array({rect(0, 0, 8, 2), rect(1, 0, 3, 2), rect(6, 1, 2, 1)})}};
    const LoadedSpecies species = loadPack(makePack(temp.path(), "trimmed", sheet));
    ASSERT_EQ(species.info.masks.size(), 3u);
    EXPECT_EQ(species.info.masks[0].width, 8);
    EXPECT_EQ(species.info.masks[1].width, 3);
    EXPECT_EQ(species.info.masks[2].width, 2);
    EXPECT_EQ(species.info.masks[1].size(), 6u);
}

TEST(SpriteLibraryMask, OpaqueFromAlpha25TopRowFirst)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "faint";
    writeFile(folder / "sheet.json", json{{"frames", json::array({rect(0, 0, 3, 2), rect(0, 0, 1, 1)})}}.dump());
    const std::uint8_t alphas[2][3] = {{24, 25, 0}, {255, 24, 26}};
    writePNG(folder / "sheet.png", 3, 2, [&](int x, int y) { return qRgba(255, 255, 255, alphas[y][x]); });

    const LoadedSpecies species = loadPack(folder);
    EXPECT_EQ(species.info.masks[0], SpeciesInfo::Mask::ofWidth(3, {false, true, false, true, false, true}));
    EXPECT_EQ(species.info.masks[1], SpeciesInfo::Mask::ofWidth(1, {false}));  // alpha 24 everywhere
    EXPECT_EQ(SpriteLibrary::alphaMask(*species.frames[0]), species.info.masks[0]);
}

TEST(SpriteLibraryNum, NumberAtTheEndOfAFrameName)
{
    const std::pair<const char*, std::int64_t> cases[] = {
        {"blob 2.aseprite", 2},
        {"blob 10.aseprite", 10},
        {"walk-3_1.png", 1},
        {"frame007", 7},
        {"a 5 b", 5},
        {"idle", 0},
        {"", 0},
        {"9223372036854775807", 9223372036854775807},
        {"f 9223372036854775808", 0},     // too large
        {"frame 12\u00bd", 0},            // one-half is numeric, so "12½" is the last piece
        {"frame 4 \u00b2", 0},            // superscript two is numeric but not a decimal digit
        {"frame \u0663", 0},              // Arabic-Indic three
        {"frame 3 \u0663x", 0},
        {"8 walk\u00e9", 8},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(SpriteLibrary::num(name), expected) << name;
}

TEST(SpriteLibraryLoadAll, BrokenUserPackLeavesTheBuiltInOneAndLogsOnce)
{
    TempFolder temp;
    const fs::path builtIn = temp.path() / "builtin";
    const fs::path user = temp.path() / "user";
    makePack(builtIn, "blob");
    makePack(user, "blob", std::string(R"({"frames": []})"));

    CapturedLog log;
    const auto species = SpriteLibrary::loadAll({builtIn, user}, log.sink());
    ASSERT_EQ(species.size(), 1u);
    EXPECT_EQ(species.at("blob").frames.size(), 4u);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Tuftkins: skipping species at " + (user / "blob").string() + ": no frames"}));
}

TEST(SpriteLibraryLoadAll, UserPackReplacesTheBuiltInOneOfTheSameName)
{
    TempFolder temp;
    const fs::path builtIn = temp.path() / "builtin";
    const fs::path user = temp.path() / "user";
    makePack(builtIn, "blob");
    makePack(builtIn, "Blob");
    makePack(builtIn, "moth");
    makePack(user, "blob", json{{"frames", json::array({rect(0, 0, 1, 1)})}});

    CapturedLog log;
    const auto species = SpriteLibrary::loadAll({builtIn, user}, log.sink());
    EXPECT_TRUE(log.lines.empty());
    ASSERT_EQ(species.size(), 3u);  // "blob" and "Blob" are two species
    EXPECT_EQ(species.at("blob").frames.size(), 1u);
    EXPECT_EQ(species.at("Blob").frames.size(), 4u);
    EXPECT_EQ(species.at("moth").info.id, "moth");
}

TEST(SpriteLibraryLoadAll, EntriesAreReadInByteOrderOfTheirNames)
{
    TempFolder temp;
    const fs::path builtIn = temp.path() / "builtin";
    for (const char* name : {"ant", "Zed", "bee", ".hidden", "Ant"})
        makePack(builtIn, name, std::string(R"({"frames": 1})"));
    writeFile(builtIn / "stray.txt", "not a pack");
    fs::create_directories(builtIn / "empty");

    CapturedLog log;
    const auto species = SpriteLibrary::loadAll({builtIn, std::nullopt}, log.sink());
    EXPECT_TRUE(species.empty());
    std::vector<std::string> expected;
    for (const char* name : {".hidden", "Ant", "Zed", "ant", "bee"})
        expected.push_back("Tuftkins: skipping species at " + (builtIn / name).string() + ": no frames");
    EXPECT_EQ(log.lines, expected);
}

TEST(SpriteLibraryLoadAll, NamesThatAreNotUTF8LoadAndTheLaterEntryWins)
{
    TempFolder temp;
    const fs::path builtIn = temp.path() / "builtin";
    // Both names read as "bl\uFFFD" (the invalid byte is replaced), so byte order
    // decides: "bl\xfe" comes first and "bl\xff" replaces it.
    makePack(builtIn, "bl\xfe", json{{"frames", json::array({rect(0, 0, 1, 1)})}});
    makePack(builtIn, "bl\xff", json{{"frames", json::array({rect(0, 0, 1, 1), rect(1, 0, 1, 1)})}});

    CapturedLog log;
    const auto species = SpriteLibrary::loadAll({builtIn, std::nullopt}, log.sink());
    EXPECT_TRUE(log.lines.empty());
    ASSERT_EQ(species.size(), 1u);
    const auto& [id, loaded] = *species.begin();
    EXPECT_EQ(id, "bl\xef\xbf\xbd");
    EXPECT_EQ(loaded.info.id, id);
    EXPECT_EQ(loaded.info.name, "Bl\xef\xbf\xbd");
    EXPECT_EQ(loaded.frames.size(), 2u);
}

TEST(SpriteLibraryLoadAll, MissingFoldersGiveAnEmptyMapSilently)
{
    TempFolder temp;
    CapturedLog log;
    EXPECT_TRUE(SpriteLibrary::loadAll({temp.path() / "none", temp.path() / "nothing"}, log.sink()).empty());
    EXPECT_TRUE(SpriteLibrary::loadAll({std::nullopt, std::nullopt}, log.sink()).empty());
    writeFile(temp.path() / "file", "a file, not a folder");
    EXPECT_TRUE(SpriteLibrary::loadAll({temp.path() / "file", std::nullopt}, log.sink()).empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST(SpriteLibraryFolders, BuiltInFolderFromTheExecutable)
{
    struct Case {
        const char* label;
        std::vector<std::string> folders;  // made below the temp root
        std::vector<std::string> files;
        std::string executable;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"installed", {"usr/share/tuftkins/Species"}, {"usr/bin/tuftkins"}, "usr/bin/tuftkins",
         "usr/share/tuftkins/Species"},
        {"installed beats a surrounding repository",
         {"repo/Species", "repo/stage/share/tuftkins/Species"},
         {"repo/CMakeLists.txt"},
         "repo/stage/bin/tuftkins",
         "repo/stage/share/tuftkins/Species"},
        {"build tree inside the repository",
         {"repo/Species", "repo/build/test/Sources/Tuftkins"},
         {"repo/CMakeLists.txt"},
         "repo/build/test/Sources/Tuftkins/tuftkins",
         "repo/Species"},
        {"a Species folder without CMakeLists.txt is passed over",
         {"repo/Species", "repo/build/Species", "repo/build/bin"},
         {"repo/CMakeLists.txt"},
         "repo/build/bin/tuftkins",
         "repo/Species"},
        {"build folder elsewhere names its source",
         {"repo/Species", "out/Tests/Tuftkins"},
         {"repo/CMakeLists.txt", "out/CMakeCache.txt"},
         "out/Tests/Tuftkins/TuftkinsAppTests",
         "repo/Species"},
        {"nothing", {"opt/bin"}, {}, "opt/bin/tuftkins", std::nullopt},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        const fs::path root = temp.path();
        for (const auto& folder : c.folders)
            fs::create_directories(root / folder);
        for (const auto& file : c.files)
            writeFile(root / file, file.ends_with("CMakeCache.txt")
                                       ? "# cache\nCMAKE_BUILD_TYPE:STRING=Debug\nCMAKE_HOME_DIRECTORY:INTERNAL=" +
                                             (root / "repo").string() + "\n"
                                       : std::string("x"));
        const auto found = SpriteLibrary::builtInFolder(root / c.executable);
        const auto expected = c.expected ? std::optional<fs::path>(root / *c.expected) : std::nullopt;
        EXPECT_EQ(found, expected) << c.label;
    }
}

TEST(SpriteLibraryFolders, UserFolderFollowsXDGDataHome)
{
    using P = std::optional<fs::path>;
    EXPECT_EQ(SpriteLibrary::userFolder("/data", "/home/u"), P("/data/Tuftkins/Species"));
    EXPECT_EQ(SpriteLibrary::userFolder("", "/home/u"), P("/home/u/.local/share/Tuftkins/Species"));
    EXPECT_EQ(SpriteLibrary::userFolder(nullptr, "/home/u"), P("/home/u/.local/share/Tuftkins/Species"));
    EXPECT_EQ(SpriteLibrary::userFolder("relative/data", "/home/u"), P("/home/u/.local/share/Tuftkins/Species"));
    EXPECT_EQ(SpriteLibrary::userFolder(nullptr, nullptr), std::nullopt);
}

TEST(BuiltInTroupe, EverySpeciesLoadsComplete)
{
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    ASSERT_FALSE(error);
    const auto builtIn = SpriteLibrary::builtInFolder(executable);
    ASSERT_TRUE(builtIn) << "no built-in species folder found from " << executable;

    CapturedLog log;
    const auto troupe = SpriteLibrary::loadAll({builtIn, std::nullopt}, log.sink());
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    for (const char* id : {"kindlet", "flurrie", "dandelet"})
        EXPECT_TRUE(troupe.contains(id)) << id;

    const std::set<std::string> specials = {"fire",  "smoke", "snow",  "rain", "petals",  "leaves",
                                            "seeds", "pollen", "steam", "clouds", "bubbles", "notes",
                                            "ink",   "stomp", "bonk",  "roar", "bark"};
    const char* animationNames[] = {"idle",  "walk", "run",   "jump",  "fall",  "land",   "sleep",
                                    "react", "pet",  "yawn",  "wake",  "dizzy", "alert",  "look",
                                    "crouch", "drag", "special", "dance", "wave"};
    for (const auto& [id, species] : troupe) {
        const SpeciesInfo& info = species.info;
        for (const char* name : animationNames)
            EXPECT_TRUE(info.animations.contains(name)) << id << " lacks " << name;
        if (info.flies) {
            EXPECT_TRUE(info.animations.contains("fly")) << id << " flies but lacks fly";
        }
        EXPECT_GT(info.walkSpeed, 0) << id;
        EXPECT_GT(info.jumpPower, 0) << id;
        EXPECT_GT(info.sleepiness, 0) << id;
        EXPECT_FALSE(info.name.empty()) << id;
        EXPECT_FALSE(info.element.empty()) << id;
        EXPECT_FALSE(info.blurb.empty()) << id;
        EXPECT_FALSE(info.family.empty()) << id;
        EXPECT_TRUE(specials.contains(info.special)) << id << " special " << info.special;
        EXPECT_EQ(info.frameWidth, 32) << id;
        EXPECT_EQ(info.frameHeight, 32) << id;
        for (const auto& frame : species.frames) {
            EXPECT_EQ(frame->width(), 32) << id;
            EXPECT_EQ(frame->height(), 32) << id;
        }
    }
}
