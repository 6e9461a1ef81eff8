#include "Renderers/Bonsai/BonsaiText.h"

#include "DayText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace BonsaiText {

namespace {

// Byte offsets where the user-perceived characters of UTF-8 text begin, and
// the end; invalid bytes are a character each.
std::vector<std::size_t> graphemeStarts(std::string_view text)
{
    std::vector<std::size_t> starts;
    if (text.empty())
        return {0};
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && it) {
        it->setText(ut, status);
        if (U_SUCCESS(status))
            for (std::int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next())
                starts.push_back(static_cast<std::size_t>(b));
    }
    utext_close(ut);
    if (starts.size() < 2 || starts.back() != text.size()) {
        // Without ICU's rules, code points stand for characters.
        starts.clear();
        for (std::size_t i = 0; i < text.size();) {
            starts.push_back(i);
            UChar32 c = 0;
            std::int32_t at = static_cast<std::int32_t>(i);
            U8_NEXT(text.data(), at, static_cast<std::int32_t>(text.size()), c);
            i = static_cast<std::size_t>(at);
        }
        starts.push_back(text.size());
    }
    return starts;
}

bool unsafeCodePoint(UChar32 c)
{
    // Control characters, and the invisible marks that reorder text around them.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x200e || c == 0x200f || c == 0x061c;
}

// Each code point, or U+FFFD for invalid bytes, rewritten by `map` (which
// returns false to drop it).
template <class Map>
std::string rewrite(std::string_view text, Map&& map)
{
    std::string out;
    out.reserve(text.size());
    for (std::int32_t i = 0, n = static_cast<std::int32_t>(text.size()); i < n;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(text.data(), i, n, c);
        if (c < 0)
            c = 0xfffd;
        map(c, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)), out);
    }
    return out;
}

void appendUtf8(UChar32 c, std::string& out)
{
    char buf[4];
    std::int32_t n = 0;
    UBool error = false;
    U8_APPEND(buf, n, 4, c, error);
    if (!error)
        out.append(buf, static_cast<std::size_t>(n));
}

std::string plural(std::int64_t n, const char* word)
{
    return std::to_string(n) + word + (n == 1 ? "" : "s");
}

}  // namespace

std::size_t characterCount(std::string_view text)
{
    return graphemeStarts(text).size() - 1;
}

std::string plainName(std::string_view name)
{
    return rewrite(name, [](UChar32 c, std::string_view bytes, std::string& out) {
        if (unsafeCodePoint(c))
            return;
        if (c == 0xfffd && bytes != "\xEF\xBF\xBD")
            appendUtf8(c, out);
        else
            out.append(bytes);
    });
}

std::string tagText(std::string_view name)
{
    const std::string plain = plainName(name);
    const auto starts = graphemeStarts(plain);
    if (starts.size() - 1 < 19)
        return plain;
    return plain.substr(0, starts[17]) + "\u2026";
}

double keyScale(double scale)
{
    return std::round(scale * 20) / 20;
}

std::string timeLocale()
{
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            std::string s = v;
            s = s.substr(0, s.find_first_of(".@"));
            return s.empty() ? "C" : s;
        }
    return "C";
}

std::string mediumDate(double seconds, const std::string& locale)
{
    const std::string name = locale.empty() || locale == "C" || locale == "POSIX" ? "en_US" : locale;
    return mediumDateText(seconds, name);
}

std::string card(const Bonsai& tree, const std::string& date)
{
    std::vector<std::string> lines;
    std::string species(name(tree.species));
    for (char& ch : species)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    lines.push_back(plainName(tree.project) + " \u00b7 " + species + ", " + std::string(name(tree.form)));
    lines.push_back(plural(tree.sessions, " session"));
    lines.push_back(plural(tree.edits(), " edit"));
    if (tree.blooms() > 0)
        lines.push_back(plural(tree.blooms(), " task") + " finished");
    if (tree.fruit() > 0)
        lines.push_back("tests passed " + std::to_string(tree.fruit()) + "\u00d7");
    if (tree.repoCommits > 0)
        lines.push_back(std::to_string(tree.repoCommits) + " commits in the repo");
    if (tree.minutes >= 1) {
        if (tree.minutes < 60) {
            lines.push_back(std::to_string(static_cast<std::int64_t>(tree.minutes)) + " min");
        } else {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.1f h", tree.minutes / 60);
            lines.push_back(buf);
        }
    }
    lines.push_back("planted " + date);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i ? " \u00b7 " : "") + lines[i];
    return out;
}

std::string safeFileName(std::string_view project)
{
    std::string s = rewrite(project, [](UChar32 c, std::string_view bytes, std::string& out) {
        if (unsafeCodePoint(c) || c == '/' || c == '\\')
            out += '-';
        else if (c == 0xfffd)
            appendUtf8(c, out);
        else
            out.append(bytes);
    });
    // Neither "." nor "..", nothing that reads as a way up, and never a hidden file.
    for (std::size_t at; (at = s.find("..")) != std::string::npos;)
        s.replace(at, 2, "--");
    if (!s.empty() && s.front() == '.')
        s.front() = '-';
    // Short enough for any file system with a prefix and a time stamp around
    // it, cut between characters.
    constexpr std::size_t maxBytes = 64;
    if (s.size() > maxBytes) {
        const auto starts = graphemeStarts(s);
        std::size_t cut = 0;
        for (const std::size_t b : starts)
            if (b <= maxBytes)
                cut = b;
        s.resize(cut);
    }
    return s.empty() ? "-" : s;
}

}  // namespace BonsaiText
