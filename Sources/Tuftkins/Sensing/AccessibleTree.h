#pragma once
// What the accessibility walks need of an application's element tree, so
// their rules run the same over the live bus and over a tree built in a
// test. Frames are in screen points with the origin at the top-left of the
// primary screen and y down, as the accessibility bus reports them.

#include "X11Desktop.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The kinds of element the walks tell apart.
enum class AccessRole {
    other,
    button,      // push and toggle buttons
    field,       // text and search fields, combo boxes, menu buttons, tab bars
    webArea,     // a web page: its controls belong to the page, not the app
    scrollArea,
};

class AccessibleTree {
public:
    // An element of this tree; 0 is the root the tree was opened at.
    using Node = std::size_t;
    static constexpr Node root = 0;

    virtual ~AccessibleTree() = default;
    // Anything that cannot be read reads as nothing: no role, no frame, no
    // children, an empty text, no state.
    virtual AccessRole role(Node) = 0;
    virtual std::optional<XRect> frame(Node) = 0;
    // The first `limit` children, in order.
    virtual std::vector<Node> children(Node, std::size_t limit) = 0;
    virtual std::string name(Node) = 0;
    virtual std::string description(Node) = 0;
    // The element is the application's active (focused) window.
    virtual bool active(Node) = 0;
    // A toggle or launcher that is on (a running application's launcher).
    virtual bool checked(Node) = 0;
};

// A tree held as plain values: what tests build, and what a walk sees of it.
struct AccessNode {
    AccessRole role = AccessRole::other;
    std::optional<XRect> frame;
    std::string name;
    std::string description;
    bool active = false;
    bool checked = false;
    std::vector<AccessNode> children;
};

class AccessValueTree final : public AccessibleTree {
public:
    explicit AccessValueTree(const AccessNode& top) { nodes_.push_back(&top); }
    AccessRole role(Node n) override { return nodes_[n]->role; }
    std::optional<XRect> frame(Node n) override { return nodes_[n]->frame; }
    std::vector<Node> children(Node n, std::size_t limit) override
    {
        std::vector<Node> out;
        for (const AccessNode& child : nodes_[n]->children) {
            if (out.size() >= limit)
                break;
            out.push_back(nodes_.size());
            nodes_.push_back(&child);
        }
        return out;
    }
    std::string name(Node n) override { return nodes_[n]->name; }
    std::string description(Node n) override { return nodes_[n]->description; }
    bool active(Node n) override { return nodes_[n]->active; }
    bool checked(Node n) override { return nodes_[n]->checked; }

private:
    std::vector<const AccessNode*> nodes_;
};
