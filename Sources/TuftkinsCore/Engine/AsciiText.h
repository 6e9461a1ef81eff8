#pragma once
// Case folding for names and keywords that are plain ASCII by definition
// (command paths, header names, species ids). Other bytes stay as they are, so
// UTF-8 text passes through unchanged and nothing depends on the C locale.

#include <string>
#include <string_view>

constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string asciiLowercased(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

// The text with its first byte upper-cased when it is an ASCII letter.
inline std::string asciiUpperFirst(std::string_view text)
{
    std::string out(text);
    if (!out.empty())
        out[0] = asciiUpper(out[0]);
    return out;
}
