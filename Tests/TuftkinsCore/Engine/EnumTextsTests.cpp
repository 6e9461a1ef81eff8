#include "Engine/EnumTexts.h"

#include <gtest/gtest.h>

namespace {

enum class Tone { low, mid, high, unlisted };

constexpr EnumTexts<Tone, 3> toneTexts({{Tone::low, "low"}, {Tone::mid, "mid"}, {Tone::high, "high"}});

}  // namespace

TEST(EnumTexts, TextsAndParsingAgreeBothWays)
{
    for (Tone tone : {Tone::low, Tone::mid, Tone::high})
        EXPECT_EQ(toneTexts.parse(toneTexts.text(tone)), tone);
    static_assert(toneTexts.text(Tone::high) == "high");
}

TEST(EnumTexts, OnlyExactTextsParse)
{
    for (const char* text : {"", "Low", "low ", "lo", "highs"})
        EXPECT_FALSE(toneTexts.parse(text).has_value()) << text;
    EXPECT_TRUE(toneTexts.text(Tone::unlisted).empty());
}
