// The desktop icons: the listing read back into icons, the readers of the
// desktop programs' own files and of gio's answer, the grid for items never
// placed, the sensor's one-reading-at-a-time, its visibility and surfaces,
// and the wallpaper piece under an icon.

#include "Sensing/DesktopFolderIcons.h"
#include "Sensing/DesktopIconSize.h"
#include "Sensing/DesktopIconsSensor.h"
#include "Sensing/RootWallpaper.h"

#include "Engine/Surfaces.h"
#include "TempFolder.h"
#include "XAtom.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

using namespace DesktopFolderIcons;

namespace {

void write(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A process's command line as /proc shows it: each argument ends with a NUL.
std::string commandLine(const std::vector<std::string>& argv)
{
    std::string text;
    for (const std::string& arg : argv)
        text += arg + '\0';
    return text;
}

WindowInfo windowAt(Rect frame)
{
    WindowInfo w;
    w.id = 7;
    w.frame = frame;
    return w;
}

}  // namespace

TEST(DesktopListing, TheExampleIconAndItsSurface)
{
    // Icon size 64, a primary screen 900 pt high, an item at (100, 200).
    const auto icons = parseListing("size\t64\nNotes.txt\t100\t200\n", 900);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].name, "Notes.txt");
    EXPECT_EQ(icons[0].rect, (Rect{68, 668, 64, 64}));
    EXPECT_EQ(icons[0].id, 1);

    DesktopIconsSensor::Hooks hooks;
    hooks.enabled = [] { return true; };
    hooks.primaryHeight = [] { return std::optional<double>(900); };
    DesktopIconsSensor sensor(hooks);
    sensor.apply({"size\t64\nNotes.txt\t100\t200\n", std::nullopt, "/tmp"});
    sensor.updateVisibility({});
    const auto surfaces = sensor.surfaces({});
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0].ownerID, -200001);
    EXPECT_EQ(surfaces[0].kind, Surface::Kind::icon);
    EXPECT_NEAR(surfaces[0].y, 726.88, 1e-9);
    EXPECT_NEAR(surfaces[0].minX, 76.96, 1e-9);
    EXPECT_NEAR(surfaces[0].maxX, 123.04, 1e-9);
}

TEST(DesktopListing, SizeLinesBadLinesAndIds)
{
    struct Case {
        const char* listing;
        std::vector<DesktopIcons::Icon> icons;
    };
    const Case cases[] = {
        {"size\t64\n", {}},
        {"size\t48\na\t100\t100\n", {{"a", Rect{76, 876, 48, 48}, 1}}},
        {"size\tbig\na\t100\t100\n", {{"a", Rect{68, 868, 64, 64}, 1}}},
        // A size line only sizes the lines after it.
        {"a\t100\t100\nsize\t32\nb\t100\t100\n", {{"a", Rect{68, 868, 64, 64}, 0}, {"b", Rect{84, 884, 32, 32}, 2}}},
        // Short lines and positions that are not numbers are skipped, yet counted.
        {"size\t64\nshort\t1\nbad\tx\t2\n\n\nc\t100\t100\n", {{"c", Rect{68, 868, 64, 64}, 3}}},
        // Empty fields are kept: an empty name is still a name.
        {"\t100\t100", {{"", Rect{68, 868, 64, 64}, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseListing(c.listing, 1000), c.icons) << c.listing;
}

TEST(DesktopPrograms, EachProgramByItsCommandLine)
{
    struct Case {
        std::vector<std::string> argv;
        Program program;
    };
    const Case cases[] = {
        {{"/usr/bin/pcmanfm-qt", "--desktop", "--profile=lxqt"}, Program::pcmanfmQt},
        {{"pcmanfm-qt"}, Program::none},
        {{"/usr/bin/nautilus-desktop"}, Program::nautilus},
        {{"nautilus", "--force-desktop"}, Program::nautilus},
        {{"nautilus", "--gapplication-service"}, Program::none},
        {{"caja"}, Program::caja},
        {{"caja", "--no-desktop"}, Program::none},
        {{"nemo-desktop"}, Program::nemo},
        {{"gjs", "/usr/share/gnome-shell/extensions/ding@rastersoft.com/app/ding.js", "-E"}, Program::dingExtension},
        {{"xfdesktop"}, Program::xfdesktop},
        {{"pcmanfm", "--desktop"}, Program::gridOnly},
        {{"bash"}, Program::none},
        {{}, Program::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(programOf(c.argv), c.program) << (c.argv.empty() ? "" : c.argv[0]);
}

TEST(DesktopPrograms, NoneRunningMeansNoIcons)
{
    TempFolder proc;
    write(proc.path() / "1" / "cmdline", commandLine({"/sbin/init"}));
    write(proc.path() / "self" / "cmdline", commandLine({"pcmanfm-qt", "--desktop"}));  // not a process number
    write(proc.path() / "40" / "cmdline", "");  // a kernel thread
    EXPECT_EQ(runningProgram(proc.path()), Program::none);

    TempFolder home;
    Places places{home.path(), home.path() / ".config", proc.path(), 900, home.path() / "Desktop"};
    write(home.path() / "Desktop" / "a.txt", "");
    const Reading reading = readDesktop(places);
    EXPECT_FALSE(reading.error);
    EXPECT_TRUE(parseListing(reading.listing, 900).empty());

    write(proc.path() / "512" / "cmdline", commandLine({"/usr/bin/pcmanfm-qt", "--desktop"}));
    EXPECT_EQ(runningProgram(proc.path()), Program::pcmanfmQt);
}

TEST(DesktopPrograms, PcmanfmQtItemsAndIconSize)
{
    const std::string items = "[Notes.txt]\npos=@Point(20 30)\n\n"
                              "[My%20Report%U00e9.pdf]\npos=@Point(120 30)\n"
                              "[sub\\dir]\npos=@Point(1 1)\n"  // a "/" in a name: never a desktop item
                              "[..]\npos=@Point(2 2)\n"
                              "[broken]\npos=@Point(x 30)\n";
    const auto places = pcmanfmQtPlaces(items);
    EXPECT_EQ(places, (std::map<std::string, Vec2>{{"Notes.txt", {20, 30}}, {"My Report\u00e9.pdf", {120, 30}}}));

    EXPECT_EQ(pcmanfmQtIconSize("[System]\nDesktopIconSize=12\n[Desktop]\nWallpaperMode=zoom\nDesktopIconSize=48\n"),
              48.0);
    EXPECT_EQ(pcmanfmQtIconSize("[Desktop]\nDesktopIconSize=huge\n"), std::nullopt);
    EXPECT_EQ(pcmanfmQtIconSize(""), std::nullopt);
}

namespace {

// A dconf database as dconf writes it, made from the key file beside it by
// `dconf compile user DIR` with that file alone in DIR.
std::string dconfFixture()
{
    std::ifstream in(std::filesystem::path(TUFTKINS_SOURCE_DIR) / "Tests/Tuftkins/Sensing/Fixtures/dconf/user",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(DesktopIconSize, EachProgramsOwnSetting)
{
    TempFolder dconf;
    write(dconf.path() / "dconf" / "user", dconfFixture());
    TempFolder keyfile;
    write(keyfile.path() / "glib-2.0" / "settings" / "keyfile",
          "[org/gnome/nautilus/icon-view]\ndefault-zoom-level='small'\n"
          "[org/gnome/shell/extensions/ding]\nicon-size='large'\n");
    TempFolder xfce;
    write(xfce.path() / "xfce4" / "xfconf" / "xfce-perchannel-xml" / "xfce4-desktop.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<channel name=\"xfce4-desktop\" version=\"1.0\">\n"
          "  <property name=\"backdrop\" type=\"empty\">\n"
          "    <property name=\"icon-size\" type=\"uint\" value=\"12\"/>\n"
          "  </property>\n"
          "  <property name=\"desktop-icons\" type=\"empty\">\n"
          "    <property name=\"style\" type=\"int\" value=\"2\"/>\n"
          "    <property name=\"icon-size\" type=\"uint\" value=\"40\"/>\n"
          "  </property>\n"
          "</channel>\n");
    TempFolder pcmanfm;
    write(pcmanfm.path() / "pcmanfm-qt" / "default" / "settings.conf", "[Desktop]\nDesktopIconSize=48\n");
    TempFolder empty;

    struct Case {
        Program program;
        const TempFolder& config;
        std::optional<double> size;
    };
    const Case cases[] = {
        {Program::nautilus, dconf, 96},        // 'large'
        {Program::caja, dconf, 32},            // 'small' among seven levels
        {Program::nemo, dconf, 96},            // 'larger'
        {Program::dingExtension, dconf, 36},   // 'tiny'
        {Program::nautilus, keyfile, 48},      // the keyfile backend: 'small'
        {Program::dingExtension, keyfile, 96}, // 'large'
        {Program::xfdesktop, xfce, 40},
        {Program::pcmanfmQt, pcmanfm, 48},
        {Program::nautilus, empty, std::nullopt},
        {Program::xfdesktop, empty, std::nullopt},
        {Program::gridOnly, dconf, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopIconSize::ofProgram(c.program, c.config.path()), c.size)
            << static_cast<int>(c.program) << " in " << c.config.path();
}

TEST(DesktopIconSize, ABrokenDconfFileGivesNothing)
{
    const std::string whole = dconfFixture();
    ASSERT_EQ(DesktopIconSize::dconfString(whole, "/org/gnome/nautilus/icon-view/default-zoom-level"), "large");
    EXPECT_EQ(DesktopIconSize::dconfString(whole, "/org/gnome/nautilus/icon-view/default-zoom"), std::nullopt);
    // A number is no string.
    EXPECT_EQ(DesktopIconSize::dconfString(whole, "/org/gnome/shell/extensions/ding/show-home"), std::nullopt);
    // Cut anywhere, or with its table pointing past the end: never read
    // beyond it (the sanitizers watch), never a wrong answer.
    for (std::size_t length = 0; length < whole.size(); length += 7) {
        const auto got =
            DesktopIconSize::dconfString(whole.substr(0, length), "/org/gnome/nautilus/icon-view/default-zoom-level");
        EXPECT_TRUE(!got || *got == "large") << length;
        if (length < 600)  // the items end at byte 592
            EXPECT_EQ(got, std::nullopt) << length;
    }
    std::string wild = whole;
    wild[23] = '\x7F';  // the table's end
    EXPECT_EQ(DesktopIconSize::dconfString(wild, "/org/gnome/nautilus/icon-view/default-zoom-level"), std::nullopt);
}

TEST(DesktopListing, XfdesktopsItemsTakeItsIconSize)
{
    TempFolder home;
    TempFolder proc;
    write(proc.path() / "77" / "cmdline", commandLine({"xfdesktop", "--sm-client-id", "x"}));
    const auto desktop = home.path() / "Desktop";
    write(desktop / "Notes.txt", "");
    write(home.path() / ".config" / "xfce4" / "xfconf" / "xfce-perchannel-xml" / "xfce4-desktop.xml",
          "<channel name=\"xfce4-desktop\"><property name=\"desktop-icons\" type=\"empty\">"
          "<property name=\"icon-size\" type=\"uint\" value=\"32\"/></property></channel>");
    const Reading reading = readDesktop({home.path(), home.path() / ".config", proc.path(), 1080, desktop});
    EXPECT_EQ(reading.listing, "size\t32\nNotes.txt\t40\t24\n");
}

TEST(DesktopPrograms, GioMetadataPlaces)
{
    const std::string answer = "uri: file:///home/u/Desktop/a.txt\n"
                               "local path: /home/u/Desktop/a.txt\n"
                               "attributes:\n"
                               "  metadata::nautilus-icon-position: 100,200\n"
                               "uri: file:///home/u/Desktop/b%20c.txt\n"
                               "local path: /home/u/Desktop/b c.txt\n"
                               "attributes:\n"
                               "  metadata::caja-icon-position: 5,5\n"
                               "uri: file:///home/u/Desktop/d\n"
                               "local path: /home/u/Desktop/d\n"
                               "attributes:\n"
                               "  metadata::nautilus-icon-position: 7,eight\n";
    EXPECT_EQ(gioPlaces(answer, "nautilus-icon-position"), (std::map<std::string, Vec2>{{"a.txt", {100, 200}}}));
    EXPECT_EQ(gioPlaces(answer, "caja-icon-position"), (std::map<std::string, Vec2>{{"b c.txt", {5, 5}}}));
}

TEST(DesktopListing, PlacedItemsKeepTheirPlaceAndTheRestFillTheGrid)
{
    // 64-pt icons: cells of 96 × 104 from (8, 8); a 300-pt screen holds two rows.
    const std::vector<Item> items = {
        {"placed", Vec2{8 + 16, 8}},  // sits in the first cell
        {"first", std::nullopt},
        {"second", std::nullopt},
        {"tab\tname", std::nullopt},
        {"third", std::nullopt},
    };
    const std::string text = listing(64, items, 300);
    EXPECT_EQ(text, "size\t64\n"
                    "placed\t56\t40\n"
                    "first\t56\t144\n"
                    "second\t152\t40\n"
                    "third\t152\t144\n");
}

TEST(DesktopListing, ANameNeverLeavesTheDesktopFolder)
{
    const std::filesystem::path desktop = "/home/u/Desktop";
    EXPECT_EQ(itemPath(desktop, "a b.txt"), std::filesystem::path("/home/u/Desktop/a b.txt"));
    for (const char* bad : {"", ".", "..", "../../etc/passwd", "/etc/passwd", "a/b"})
        EXPECT_EQ(itemPath(desktop, bad), std::nullopt) << bad;
    EXPECT_EQ(itemPath(desktop, std::string("a\0b", 3)), std::nullopt);
    EXPECT_EQ(itemPath({}, "a"), std::nullopt);
}

TEST(DesktopListing, ReadsTheFolderWithPcmanfmQtPlaces)
{
    TempFolder home;
    TempFolder proc;
    write(proc.path() / "900" / "cmdline", commandLine({"pcmanfm-qt", "--desktop"}));
    const auto desktop = home.path() / "Desktop";
    write(desktop / "Notes.txt", "");
    write(desktop / "Photo.png", "");
    write(desktop / ".hidden", "");
    std::filesystem::create_directories(desktop / "Projects");
    write(home.path() / ".config" / "pcmanfm-qt" / "default" / "settings.conf", "[Desktop]\nDesktopIconSize=48\n");
    write(home.path() / ".config" / "pcmanfm-qt" / "default" / "desktop-items-0.conf",
          "[Photo.png]\npos=@Point(300 400)\n[Gone.txt]\npos=@Point(10 10)\n");

    const Reading reading = readDesktop({home.path(), home.path() / ".config", proc.path(), 1080, desktop});
    EXPECT_FALSE(reading.error);
    EXPECT_EQ(reading.desktop, desktop);
    // Sorted by name; Photo.png where it was put, the others on the grid.
    EXPECT_EQ(reading.listing, "size\t48\n"
                               "Notes.txt\t48\t32\n"
                               "Photo.png\t324\t424\n"
                               "Projects\t48\t120\n");

    const Reading missing = readDesktop({home.path(), home.path() / ".config", proc.path(), 1080, home.path() / "nope"});
    ASSERT_TRUE(missing.error);
    EXPECT_NE(missing.error->find("No desktop folder"), std::string::npos);
}

namespace {

struct SensorRig {
    std::vector<std::function<void()>> background;
    bool on = true;
    int changes = 0;
    int reads = 0;
    int handedBack = 0;
    std::vector<std::pair<std::filesystem::path, int>> pictures;
    DesktopFolderIcons::Reading next{"size\t64\na\t100\t200\nb\t300\t200\n", std::nullopt, "/home/u/Desktop"};
    std::unique_ptr<DesktopIconsSensor> sensor;

    SensorRig()
    {
        DesktopIconsSensor::Hooks hooks;
        hooks.enabled = [this] { return on; };
        hooks.read = [this](double) {
            ++reads;
            return next;
        };
        hooks.inBackground = [this](std::function<void()> work) { background.push_back(std::move(work)); };
        hooks.onMain = [this](std::function<void()> work) {
            ++handedBack;
            work();
        };
        hooks.primaryHeight = [] { return std::optional<double>(900); };
        hooks.picture = [this](const std::filesystem::path& path, int side) {
            pictures.emplace_back(path, side);
            return Image::make(1, 1, {0xFF000000u});
        };
        sensor = std::make_unique<DesktopIconsSensor>(hooks);
        // Wired through the service's interface, as the shell does.
        DesktopIcons& service = *sensor;
        service.onChange = [this] { ++changes; };
    }
    void finishReadings()
    {
        auto work = std::move(background);
        background.clear();
        for (auto& w : work)
            w();
    }
};

}  // namespace

TEST(DesktopIconsSensor, OneReadingInFlightAtATime)
{
    SensorRig rig;
    rig.sensor->refresh();
    rig.sensor->refresh();
    EXPECT_EQ(rig.background.size(), 1u);
    rig.finishReadings();
    EXPECT_EQ(rig.sensor->icons().size(), 2u);
    EXPECT_EQ(rig.changes, 1);
    rig.sensor->refresh();
    EXPECT_EQ(rig.background.size(), 1u);

    // Off: no reading starts.
    rig.finishReadings();
    rig.on = false;
    rig.sensor->refresh();
    EXPECT_TRUE(rig.background.empty());
}

TEST(DesktopIconsSensor, AFailedReadingKeepsTheIconsAndSaysWhy)
{
    SensorRig rig;
    rig.sensor->refresh();
    rig.finishReadings();
    rig.next = {"", "No desktop folder at /home/u/Desktop", {}};
    rig.sensor->refresh();
    rig.finishReadings();
    EXPECT_EQ(rig.sensor->icons().size(), 2u);
    EXPECT_EQ(rig.sensor->lastError(), "No desktop folder at /home/u/Desktop");
    EXPECT_EQ(rig.changes, 2);
    // The next good reading clears it.
    rig.next.error.reset();
    rig.sensor->refresh();
    rig.finishReadings();
    EXPECT_EQ(rig.sensor->lastError(), std::nullopt);
}

TEST(DesktopIconsSensor, SwitchedOffForgetsAtOnceAndAReadingInFlightStillLands)
{
    SensorRig rig;
    rig.sensor->refresh();
    rig.finishReadings();
    rig.sensor->updateVisibility({});
    rig.sensor->refresh();
    rig.on = false;
    rig.sensor->setEnabled(false);
    EXPECT_TRUE(rig.sensor->icons().empty());
    EXPECT_TRUE(rig.sensor->visible().empty());
    EXPECT_EQ(rig.changes, 2);
    rig.finishReadings();
    EXPECT_EQ(rig.sensor->icons().size(), 2u);
}

TEST(DesktopIconsSensor, AReadingThatEndsAfterTheSensorIsGoneIsDropped)
{
    SensorRig rig;
    rig.sensor->refresh();
    rig.sensor.reset();
    rig.finishReadings();  // must not touch the sensor (the sanitizers watch)
    EXPECT_EQ(rig.reads, 1);
    EXPECT_EQ(rig.handedBack, 1);
    EXPECT_EQ(rig.changes, 0) << "the reading reached nobody";
}

TEST(DesktopIconsSensor, TheShellsCallbackIsTheOneCalled)
{
    SensorRig rig;
    int told = 0;
    DesktopIcons& service = *rig.sensor;
    service.onChange = [&told] { ++told; };
    rig.sensor->refresh();
    rig.finishReadings();
    EXPECT_EQ(told, 1);
    rig.sensor->setEnabled(false);
    EXPECT_EQ(told, 2);
}

TEST(DesktopIconsSensor, WindowsHideIconsAndLiftedIconsGiveNoSurface)
{
    SensorRig rig;
    rig.sensor->refresh();
    rig.finishReadings();
    // Icon a: (68, 668)-(132, 732); icon b: (268, 668)-(332, 732).
    struct Case {
        Rect window;
        std::vector<std::int64_t> visibleIDs;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {1, 2}},
        {{100, 700, 50, 50}, {2}},
        {{0, 0, 250, 668 - 30}, {1, 2}},      // 30 pt below a's bottom: still seen
        {{0, 0, 250, 668 - 20}, {2}},         // within the label's room
        {{132 + 2, 600, 20, 200}, {2}},       // 2 pt to its right
    };
    for (const Case& c : cases) {
        rig.sensor->updateVisibility({windowAt(c.window)});
        std::vector<std::int64_t> ids;
        for (const auto& icon : rig.sensor->visible())
            ids.push_back(icon.id);
        EXPECT_EQ(ids, c.visibleIDs) << c.window.x << "," << c.window.y;
    }
    rig.sensor->updateVisibility({});
    const auto surfaces = rig.sensor->surfaces({1});
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0].ownerID, -200002);
}

TEST(DesktopIconsSensor, PicturesOnlyOfItemsInsideTheDesktopFolder)
{
    TempFolder desktop;
    write(desktop.path() / "Notes.txt", "");
    SensorRig rig;
    rig.next = {"size\t64\nNotes.txt\t100\t200\n../../etc/passwd\t300\t200\nGone\t1\t1\n", std::nullopt,
                desktop.path()};
    rig.sensor->refresh();
    rig.finishReadings();
    const auto& icons = rig.sensor->icons();
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_TRUE(rig.sensor->image(icons[0]));
    EXPECT_TRUE(rig.sensor->image(icons[0]));  // from the cache
    EXPECT_FALSE(rig.sensor->image(icons[1]));
    EXPECT_FALSE(rig.sensor->image(icons[2]));
    ASSERT_EQ(rig.pictures.size(), 1u);
    EXPECT_EQ(rig.pictures[0].first, desktop.path() / "Notes.txt");
    EXPECT_EQ(rig.pictures[0].second, 128);
}

TEST(RootWallpaper, TheCropUnderAnIcon)
{
    struct Case {
        Rect global;
        std::optional<PixelBox> box;
    };
    // A 1920 × 1080 root, the primary screen 1080 high.
    const Case cases[] = {
        {{68, 668, 64, 64}, PixelBox{68, 348, 64, 64}},
        {{0, 1016, 64, 64}, PixelBox{0, 0, 64, 64}},
        // Fractional edges grow to whole pixels.
        {{10.5, 100.25, 20, 20}, PixelBox{10, 959, 21, 21}},
        // Not wholly on the picture: nothing.
        {{-1, 100, 20, 20}, std::nullopt},
        {{1910, 100, 20, 20}, std::nullopt},
        {{100, 1070, 20, 20}, std::nullopt},
        {{100, 100, 0, 20}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RootWallpaper::crop(1920, 1080, c.global, 1080), c.box) << c.global.x << "," << c.global.y;
}

namespace {

// A root window of 6 × 4 pixels whose published wallpaper the test sets.
struct FakeRoot {
    int opens = 0;
    int reads = 0;
    bool changed = true;
    std::shared_ptr<const Image> published;
    std::optional<std::uint32_t> colour;
    std::vector<PixelBox> around;

    std::function<std::unique_ptr<WallpaperSource>()> opener()
    {
        struct Source final : WallpaperSource {
            FakeRoot& root;
            explicit Source(FakeRoot& r) : root(r) {}
            bool wallpaperChanged() override { return std::exchange(root.changed, false); }
            std::shared_ptr<const Image> wallpaper() override
            {
                ++root.reads;
                return root.published;
            }
            int width() const override { return 6; }
            int height() const override { return 4; }
            std::optional<std::uint32_t> colourAround(PixelBox box) override
            {
                root.around.push_back(box);
                return root.colour;
            }
        };
        return [this]() -> std::unique_ptr<WallpaperSource> {
            ++opens;
            return std::make_unique<Source>(*this);
        };
    }
};

}  // namespace

TEST(RootWallpaper, ThePictureIsReadOncePerPublishedChange)
{
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 6; ++x)
            pixels.push_back(0xFF000000u | (y << 8) | x);
    FakeRoot root;
    root.published = Image::make(6, 4, pixels);
    WallpaperPatches patches(root.opener());
    // Global (1, 1)-(3, 3) on a 4-high screen: rows 1 and 2 from the top, columns 1 and 2.
    const auto patch = patches.patch({1, 1, 2, 2}, 4);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->pixels(), (std::vector<std::uint32_t>{0xFF000101u, 0xFF000102u, 0xFF000201u, 0xFF000202u}));
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_TRUE(patches.patch({0, 0, 1, 1}, 4));
    EXPECT_EQ(root.reads, 1);
    root.published = Image::make(6, 4, std::vector<std::uint32_t>(24, 0xFF123456u));
    root.changed = true;
    EXPECT_EQ(patches.patch({0, 0, 1, 1}, 4)->pixels(), std::vector<std::uint32_t>{0xFF123456u});
    EXPECT_EQ(root.reads, 2);
    EXPECT_EQ(root.opens, 1);
}

TEST(RootWallpaper, WithoutAPublishedPictureTheIconGoesUnderTheColourAroundIt)
{
    FakeRoot root;
    root.colour = 0xFF336699u;
    WallpaperPatches patches(root.opener());
    const auto patch = patches.patch({1, 1, 2, 2}, 4);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->width(), 2);
    EXPECT_EQ(patch->pixels(), std::vector<std::uint32_t>(4, 0xFF336699u));
    EXPECT_EQ(root.around, (std::vector<PixelBox>{{1, 1, 2, 2}}));
    // Off the root or with no colour to read: nothing to cover it with.
    EXPECT_FALSE(patches.patch({5, 1, 2, 2}, 4));
    root.colour.reset();
    EXPECT_FALSE(patches.patch({1, 1, 2, 2}, 4));
    EXPECT_EQ(root.reads, 1) << "no pixmap is looked for again until one is published";
}

TEST(RootWallpaper, WithoutADisplayTheRootIsAskedForOnce)
{
    int opens = 0;
    WallpaperPatches patches([&opens]() -> std::unique_ptr<WallpaperSource> {
        ++opens;
        return nullptr;
    });
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(patches.patch({1, 1, 2, 2}, 4));
    EXPECT_EQ(opens, 1);
}

TEST(RootWallpaper, TheRingsCommonestColour)
{
    // 5 × 4: on the ring 1 shows 7 times, 2 five times and 7 twice; the
    // middle's six 7s do not count.
    const std::vector<std::uint32_t> picture{1, 1, 2, 7, 1,  //
                                             1, 7, 7, 7, 2,  //
                                             2, 7, 7, 7, 1,  //
                                             2, 2, 1, 7, 1};
    EXPECT_EQ(RootWallpaper::ringColour(picture, 5, 4), 0xFF000001u);
    EXPECT_EQ(RootWallpaper::ringColour({0x00ABCDEFu}, 1, 1), 0xFFABCDEFu);
    EXPECT_EQ(RootWallpaper::ringColour({}, 0, 0), std::nullopt);
}

TEST(RootWallpaperX11, ReadsThePixmapTheWallpaperSetterPublished)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb"}), "") << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    EXPECT_FALSE(RootWallpaper::readRootPixmap()) << "no wallpaper was set yet";

    // A plain coloured root, as `xsetroot -solid` leaves it: no pixmap is
    // published, and the icon is covered with that colour.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t green = 0x228844;
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXEL, &green);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    WallpaperPatches patches;
    const auto plain = patches.patch({100, 1080 - 60, 10, 10}, 1080);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width(), 10);
    EXPECT_EQ(plain->pixels(), std::vector<std::uint32_t>(100, 0xFF228844u));

    // What a wallpaper setter does: paint a pixmap, publish it on the root.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, 1920, 1080);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t blue = 0x3366CC;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &blue);
    const xcb_rectangle_t all{0, 0, 1920, 1080};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    const std::uint32_t orange = 0xFF8800;
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &orange);
    const xcb_rectangle_t corner{100, 50, 10, 10};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &corner);
    const xcb_atom_t atom = internAtom(c, "_XROOTPMAP_ID");
    ASSERT_NE(atom, XCB_ATOM_NONE);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    // A round trip: the server has done all of it before the reader asks.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const auto wallpaper = RootWallpaper::readRootPixmap();
    ASSERT_TRUE(wallpaper);
    EXPECT_EQ(wallpaper->width(), 1920);
    EXPECT_EQ(wallpaper->height(), 1080);
    EXPECT_EQ(wallpaper->pixel(0, 0), 0xFF3366CCu);
    EXPECT_EQ(wallpaper->pixel(105, 55), 0xFFFF8800u);
    // The patch under a global square whose top-left is at (100, 50) from
    // the top, from the pixmap published since the last patch.
    const auto patch = patches.patch({100, 1080 - 60, 10, 10}, 1080);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->pixel(0, 0), 0xFFFF8800u);
    EXPECT_EQ(patch->pixel(9, 9), 0xFFFF8800u);
    xcb_disconnect(c);
}
