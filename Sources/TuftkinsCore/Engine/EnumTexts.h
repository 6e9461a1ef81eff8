#pragma once
// The texts of an enumeration's values and the reading of them back. A
// feature lists its table once; the text of a value and the value of a text
// both come from it, so the two directions cannot disagree.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

template <class E, std::size_t N>
class EnumTexts {
public:
    using Entry = std::pair<E, std::string_view>;

    constexpr EnumTexts(const Entry (&entries)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            entries_[i] = entries[i];
    }

    // The value's text; empty for a value the table does not list.
    constexpr std::string_view text(E value) const
    {
        for (const auto& [v, t] : entries_)
            if (v == value)
                return t;
        return {};
    }
    // The value whose text is exactly `text`; nothing otherwise.
    constexpr std::optional<E> parse(std::string_view text) const
    {
        for (const auto& [v, t] : entries_)
            if (t == text)
                return v;
        return std::nullopt;
    }

private:
    std::array<Entry, N> entries_{};
};
