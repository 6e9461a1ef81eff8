#pragma once
// Reading the "key file" texts of the desktop (INI-like: [group] lines and
// key=value lines), as desktop entries and the desktop programs' settings
// files are written.

#include <string>
#include <string_view>
#include <vector>

namespace KeyFileText {

// The text without spaces, tabs and line ends at either end.
inline std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The pieces between the separators, empty ones kept.
inline std::vector<std::string_view> splitKeepingEmpty(std::string_view text, char at)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(at, start);
        fields.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

// Every key=value line with the name of its group as written between the
// brackets: visit(group, key, value), all trimmed. Comments (";", "#"),
// blank lines and lines without "=" are skipped.
template <class Visit>
void forEachEntry(std::string_view text, Visit visit)
{
    std::string_view group;
    for (std::string_view line : splitKeepingEmpty(text, '\n')) {
        line = trimmed(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        visit(group, trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
    }
}

}  // namespace KeyFileText
