#pragma once
// What the menu tests read off a built menu: the titles in order and an item
// by its title.

#include "Menu/MenuNode.h"

#include <string>
#include <vector>

namespace MenuTest {

// Each item's title, "---" for a separator.
inline std::vector<std::string> titles(const std::vector<MenuNode>& nodes)
{
    std::vector<std::string> out;
    for (const MenuNode& n : nodes)
        out.push_back(n.separator ? "---" : n.title);
    return out;
}

// The first item with that title; none when there is no such item.
inline const MenuNode* find(const std::vector<MenuNode>& nodes, const std::string& title)
{
    for (const MenuNode& n : nodes)
        if (!n.separator && n.title == title)
            return &n;
    return nullptr;
}

}  // namespace MenuTest
