#include "Sensing/DesktopIconSize.h"

#include "Sensing/KeyFileText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace DesktopIconSize {

namespace {

using DesktopFolderIcons::Program;
using KeyFileText::trimmed;

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<double> sensibleSize(std::string_view text)
{
    text = trimmed(text);
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || stop != text.data() + text.size() || !std::isfinite(value) ||
        value < 8 || value > 512)
        return std::nullopt;
    return value;
}

// A little-endian 32-bit or 16-bit number at `at`; none past the end.
std::optional<std::uint32_t> word(std::string_view data, std::size_t at, std::size_t bytes = 4)
{
    if (at > data.size() || data.size() - at < bytes)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    return value;
}

// The zoom levels' names for icon sizes, as each program's settings name them.
struct Zoom {
    std::string_view name;
    double size;
};
// Nautilus from 3.20 on.
constexpr std::array<Zoom, 5> nautilusZoom{
    {{"small", 48}, {"standard", 64}, {"large", 96}, {"larger", 128}, {"largest", 256}}};
// Caja and Nemo kept the older seven levels.
constexpr std::array<Zoom, 7> olderZoom{{{"smallest", 16},
                                         {"smaller", 24},
                                         {"small", 32},
                                         {"standard", 48},
                                         {"large", 72},
                                         {"larger", 96},
                                         {"largest", 192}}};
// The GNOME Shell desktop-icons extension.
constexpr std::array<Zoom, 4> extensionSizes{{{"tiny", 36}, {"small", 48}, {"standard", 64}, {"large", 96}}};

template <std::size_t N>
std::optional<double> sizeNamed(const std::array<Zoom, N>& table, const std::optional<std::string>& name)
{
    if (name)
        for (const Zoom& zoom : table)
            if (zoom.name == *name)
                return zoom.size;
    return std::nullopt;
}

// A GSettings string: dconf's database first (the usual backend), else the
// keyfile backend's file.
std::optional<std::string> gsettingsString(const std::filesystem::path& config, std::string_view schemaPath,
                                           std::string_view key)
{
    const std::string path(schemaPath);
    if (auto value = dconfString(fileText(config / "dconf" / "user"), "/" + path + "/" + std::string(key)))
        return value;
    return keyfileString(fileText(config / "glib-2.0" / "settings" / "keyfile"), path, key);
}

}  // namespace

std::optional<double> ofProgram(Program program, const std::filesystem::path& config)
{
    switch (program) {
    case Program::pcmanfmQt:
        return DesktopFolderIcons::pcmanfmQtIconSize(fileText(config / "pcmanfm-qt" / "default" / "settings.conf"));
    case Program::nautilus:
        return sizeNamed(nautilusZoom, gsettingsString(config, "org/gnome/nautilus/icon-view", "default-zoom-level"));
    case Program::caja:
        return sizeNamed(olderZoom, gsettingsString(config, "org/mate/caja/icon-view", "default-zoom-level"));
    case Program::nemo:
        return sizeNamed(olderZoom, gsettingsString(config, "org/nemo/icon-view", "default-zoom-level"));
    case Program::dingExtension:
        return sizeNamed(extensionSizes, gsettingsString(config, "org/gnome/shell/extensions/ding", "icon-size"));
    case Program::xfdesktop:
        return xfconfNumber(fileText(config / "xfce4" / "xfconf" / "xfce-perchannel-xml" / "xfce4-desktop.xml"),
                            "/desktop-icons/icon-size");
    case Program::none:
    case Program::gridOnly: break;
    }
    return std::nullopt;
}

std::optional<std::string> dconfString(std::string_view data, std::string_view keyPath)
{
    // The header: the signature "GVariant", a version, options and the
    // root table's start and end.
    if (data.substr(0, 8) != "GVariant")
        return std::nullopt;
    const auto rootStart = word(data, 16);
    const auto rootEnd = word(data, 20);
    if (!rootStart || !rootEnd || *rootStart > *rootEnd || *rootEnd > data.size())
        return std::nullopt;
    const std::string_view table = data.substr(*rootStart, *rootEnd - *rootStart);
    // The hash table: bloom filter and bucket sizes, the filter, the
    // buckets, then items of 24 bytes each.
    const auto bloomWords = word(table, 0);
    const auto buckets = word(table, 4);
    if (!bloomWords || !buckets)
        return std::nullopt;
    const std::uint64_t itemsAt = 8 + 4 * (std::uint64_t{*bloomWords & ((1u << 27) - 1)} + *buckets);
    if (itemsAt > table.size())
        return std::nullopt;
    constexpr std::size_t itemSize = 24;
    const std::size_t count = (table.size() - itemsAt) / itemSize;
    struct Item {
        std::uint32_t parent;
        std::string_view key;
        char type;
        std::uint32_t valueStart, valueEnd;
    };
    std::vector<Item> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = itemsAt + i * itemSize;
        const std::uint32_t parent = *word(table, at + 4);
        const std::uint32_t keyStart = *word(table, at + 8);
        const std::uint32_t keySize = *word(table, at + 12, 2);
        if (keyStart > data.size() || data.size() - keyStart < keySize)
            return std::nullopt;
        items.push_back(
            Item{parent, data.substr(keyStart, keySize), table[at + 14], *word(table, at + 16), *word(table, at + 20)});
    }
    for (const Item& item : items) {
        if (item.type != 'v')
            continue;
        // A key is stored after its parent's: the whole key runs up the chain.
        std::string key(item.key);
        std::uint32_t parent = item.parent;
        for (std::size_t depth = 0; parent != 0xFFFFFFFFu; ++depth) {
            if (parent >= items.size() || depth > items.size())
                return std::nullopt;
            key.insert(0, items[parent].key);
            parent = items[parent].parent;
        }
        if (key != keyPath)
            continue;
        if (item.valueStart > item.valueEnd || item.valueEnd > data.size())
            return std::nullopt;
        // A variant: the value's bytes, a NUL, the value's type.
        const std::string_view variant = data.substr(item.valueStart, item.valueEnd - item.valueStart);
        const auto split = variant.rfind('\0');
        if (split == std::string_view::npos || variant.substr(split + 1) != "s" || split == 0 ||
            variant[split - 1] != '\0')
            return std::nullopt;
        return std::string(variant.substr(0, split - 1));
    }
    return std::nullopt;
}

std::optional<std::string> keyfileString(std::string_view keyfile, std::string_view group, std::string_view key)
{
    std::optional<std::string> found;
    KeyFileText::forEachEntry(keyfile, [&](std::string_view g, std::string_view k, std::string_view value) {
        if (g != group || k != key || value.size() < 2)
            return;
        const char quote = value.front();
        if ((quote == '\'' || quote == '"') && value.back() == quote)
            found = std::string(value.substr(1, value.size() - 2));
    });
    return found;
}

std::optional<double> xfconfNumber(std::string_view channel, std::string_view propertyPath)
{
    const auto attribute = [](std::string_view tag, std::string_view name) -> std::optional<std::string_view> {
        const std::string head = " " + std::string(name) + "=\"";
        const auto at = tag.find(head);
        if (at == std::string_view::npos)
            return std::nullopt;
        const auto from = at + head.size();
        const auto end = tag.find('"', from);
        if (end == std::string_view::npos)
            return std::nullopt;
        return tag.substr(from, end - from);
    };
    // The open <property> elements around the current place, by name.
    std::vector<std::string> open;
    std::size_t at = 0;
    while ((at = channel.find('<', at)) != std::string_view::npos) {
        const auto end = channel.find('>', at);
        if (end == std::string_view::npos)
            break;
        const std::string_view tag = channel.substr(at, end - at + 1);
        at = end + 1;
        if (tag.substr(0, 11) == "</property>" || tag.substr(0, 11) == "</property ") {
            if (!open.empty())
                open.pop_back();
            continue;
        }
        if (tag.substr(0, 10) != "<property ")
            continue;
        const auto name = attribute(tag, "name");
        if (!name)
            continue;
        std::string path;
        for (const std::string& outer : open)
            path += "/" + outer;
        path += "/" + std::string(*name);
        if (path == propertyPath)
            if (const auto value = attribute(tag, "value"))
                return sensibleSize(*value);
        if (tag.size() < 2 || tag[tag.size() - 2] != '/')
            open.emplace_back(*name);
    }
    return std::nullopt;
}

}  // namespace DesktopIconSize
