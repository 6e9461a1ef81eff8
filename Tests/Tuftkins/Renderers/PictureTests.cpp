// A picture painted again only when its painter or the arguments it is
// called with change, and the painter reads the copies its key keeps.

#include "Overlay/Picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string plain(const std::vector<int>& sizes, bool night)
{
    return "plain " + std::to_string(sizes.size()) + (night ? " at night" : "");
}

std::string other(const std::vector<int>& sizes, bool night)
{
    return "other " + std::to_string(sizes.size()) + (night ? " at night" : "");
}

}  // namespace

TEST(PictureKey, PaintsAgainOnlyForAnotherPainterOrOtherArguments)
{
    PictureKey key;
    EXPECT_TRUE(key.isEmpty());
    std::vector<int> sizes{1, 2};
    EXPECT_EQ(repaint(key, &plain, sizes, false), "plain 2");
    EXPECT_EQ(repaint(key, &plain, sizes, false), std::nullopt);

    sizes.push_back(3);
    EXPECT_EQ(repaint(key, &plain, sizes, false), "plain 3") << "a changed argument";
    EXPECT_EQ(repaint(key, &plain, sizes, true), "plain 3 at night") << "another argument";
    EXPECT_EQ(repaint(key, &other, sizes, true), "other 3 at night") << "another painter of the same type";
    const auto lambda = [](const std::vector<int>& s, bool) { return "lambda " + std::to_string(s.size()); };
    EXPECT_EQ(repaint(key, lambda, sizes, true), "lambda 3") << "a painter of another type";
    EXPECT_EQ(repaint(key, lambda, sizes, true), std::nullopt);

    // The key keeps its own copies: a copy of the key matches what it was
    // painted from, and nothing else.
    const PictureKey copy = key;
    EXPECT_TRUE(copy.matches(lambda, sizes, true));
    EXPECT_FALSE(copy.matches(lambda, std::vector<int>{1}, true));
    key.clear();
    EXPECT_TRUE(key.isEmpty());
    EXPECT_EQ(repaint(key, lambda, sizes, true), "lambda 3");
}
