#include "Sensing/AccessibilityBus.h"

#include "Sensing/SerialWorker.h"

#include <atspi/atspi.h>

#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// One application's elements as the worker meets them; each held with a
// reference of its own until the walk ends. Every read is one message on the
// bus (or a cache hit); a failed read is an empty answer.
class AtspiTree final : public AccessibleTree {
public:
    AtspiTree(AtspiAccessible* application, const SerialWorker& worker) : worker_(worker)
    {
        nodes_.push_back(application);
    }
    ~AtspiTree() override
    {
        for (AtspiAccessible* a : nodes_)
            g_object_unref(a);
    }
    AtspiTree(const AtspiTree&) = delete;
    AtspiTree& operator=(const AtspiTree&) = delete;

    AccessRole role(Node n) override
    {
        GError* error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(nodes_[n], &error);
        if (error) {
            g_error_free(error);
            return AccessRole::other;
        }
        switch (role) {
        case ATSPI_ROLE_PUSH_BUTTON:
        case ATSPI_ROLE_TOGGLE_BUTTON:
            return AccessRole::button;
        case ATSPI_ROLE_ENTRY:
        case ATSPI_ROLE_PASSWORD_TEXT:
        case ATSPI_ROLE_COMBO_BOX:
        case ATSPI_ROLE_PUSH_BUTTON_MENU:
        case ATSPI_ROLE_PAGE_TAB_LIST:
            return AccessRole::field;
        case ATSPI_ROLE_TEXT:
            // Some toolkits call a line edit plain text; only an editable one
            // is a field.
            return hasState(n, ATSPI_STATE_EDITABLE) ? AccessRole::field : AccessRole::other;
        case ATSPI_ROLE_DOCUMENT_WEB:
            return AccessRole::webArea;
        case ATSPI_ROLE_SCROLL_PANE:
            return AccessRole::scrollArea;
        default:
            return AccessRole::other;
        }
    }

    std::optional<XRect> frame(Node n) override
    {
        AtspiComponent* component = atspi_accessible_get_component_iface(nodes_[n]);
        if (!component)
            return std::nullopt;
        GError* error = nullptr;
        AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
        g_object_unref(component);
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        if (!r)
            return std::nullopt;
        const XRect out{double(r->x), double(r->y), double(r->width), double(r->height)};
        g_free(r);
        if (out.w < 0 || out.h < 0)
            return std::nullopt;
        return out;
    }

    std::vector<Node> children(Node n, std::size_t limit) override
    {
        std::vector<Node> out;
        if (worker_.stopping())
            return out;
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(nodes_[n], &error);
        if (error) {
            g_error_free(error);
            return out;
        }
        for (gint i = 0; i < count && out.size() < limit && !worker_.stopping(); ++i) {
            AtspiAccessible* child = atspi_accessible_get_child_at_index(nodes_[n], i, &error);
            if (error) {
                g_clear_error(&error);
                continue;
            }
            if (!child)
                continue;
            out.push_back(nodes_.size());
            nodes_.push_back(child);
        }
        return out;
    }

    std::string name(Node n) override { return text(atspi_accessible_get_name, n); }
    std::string description(Node n) override { return text(atspi_accessible_get_description, n); }
    bool active(Node n) override { return hasState(n, ATSPI_STATE_ACTIVE); }
    bool checked(Node n) override { return hasState(n, ATSPI_STATE_CHECKED); }

private:
    std::string text(gchar* (*read)(AtspiAccessible*, GError**), Node n)
    {
        GError* error = nullptr;
        gchar* value = read(nodes_[n], &error);
        if (error)
            g_error_free(error);
        std::string out = value ? value : "";
        g_free(value);
        return out;
    }

    bool hasState(Node n, AtspiStateType state)
    {
        AtspiStateSet* set = atspi_accessible_get_state_set(nodes_[n]);
        if (!set)
            return false;
        const bool has = atspi_state_set_contains(set, state);
        g_object_unref(set);
        return has;
    }

    const SerialWorker& worker_;
    std::vector<AtspiAccessible*> nodes_;
};

class AtspiBus final : public AccessibilityBus {
public:
    AtspiBus(std::function<void(std::function<void()>)> toMain, std::function<void(const std::string&)> log)
        : toMain_(std::move(toMain)), log_(std::move(log))
    {
        // Looks for the bus at once, so a missing one is told at start and
        // not only at the first walk.
        worker_.post([this] { connect(); });
    }

    ~AtspiBus() override
    {
        worker_.stop();
        if (connected_) {
            atspi_exit();
            g_main_context_unref(context_);
        }
    }

    bool available() const override { return available_; }

    void walk(std::int64_t pid, double messageTimeout, Walk walk, std::function<void()> then) override
    {
        worker_.post([this, pid, messageTimeout, walk = std::move(walk), then = std::move(then)]() mutable {
            run(pid, messageTimeout, walk);
            toMain_(std::move(then));
        });
    }

private:
    // On the worker.
    void run(std::int64_t pid, double messageTimeout, const Walk& walk)
    {
        if (available_ && !connected_)
            connect();
        // What arrived on the bus since the last walk (notices of
        // applications and elements coming and going) is handled here, so it
        // neither piles up nor reaches the main thread.
        if (connected_)
            while (g_main_context_iteration(context_, FALSE)) {
            }
        AtspiAccessible* application = available_ ? findApplication(pid, messageTimeout) : nullptr;
        if (application) {
            AtspiTree tree(application, worker_);
            walk(&tree);
        } else {
            walk(nullptr);
        }
    }

    void connect()
    {
        if (atspi_init() > 1) {
            available_ = false;
            toMain_([log = log_] {
                log("tuftkins: no accessibility bus; creatures will not stand on buttons or play on the Dock. "
                    "Switch on accessibility in your desktop's settings (the at-spi2-core package brings the bus) "
                    "and start Tuftkins again.");
            });
            return;
        }
        // The bus's messages are read on this thread only: the main thread's
        // event loop must not dispatch them while a walk runs.
        context_ = g_main_context_new();
        atspi_set_main_context(context_);
        connected_ = true;
    }

    AtspiAccessible* findApplication(std::int64_t pid, double timeout)
    {
        const int ms = static_cast<int>(std::lround(timeout * 1000));
        atspi_set_timeout(ms, ms);
        AtspiAccessible* desktop = atspi_get_desktop(0);
        if (!desktop)
            return nullptr;
        AtspiAccessible* found = nullptr;
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(desktop, &error);
        if (error)
            g_clear_error(&error);
        for (gint i = 0; i < count && !found && !worker_.stopping(); ++i) {
            AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, &error);
            if (error)
                g_clear_error(&error);
            if (!application)
                continue;
            const guint owner = atspi_accessible_get_process_id(application, &error);
            if (error)
                g_clear_error(&error);
            else if (static_cast<std::int64_t>(owner) == pid)
                found = application;
            if (found != application)
                g_object_unref(application);
        }
        g_object_unref(desktop);
        // Names, states and badges change: read them fresh on every walk.
        if (found)
            atspi_accessible_clear_cache(found);
        return found;
    }

    std::function<void(std::function<void()>)> toMain_;
    std::function<void(const std::string&)> log_;
    std::atomic<bool> available_{true};
    // Worker only.
    bool connected_ = false;
    GMainContext* context_ = nullptr;
    // Last: stopped first, before what its jobs use goes.
    SerialWorker worker_;
};

}  // namespace

std::unique_ptr<AccessibilityBus> makeAtspiBus(std::function<void(std::function<void()>)> toMain,
                                               std::function<void(const std::string&)> log)
{
    return std::make_unique<AtspiBus>(std::move(toMain), std::move(log));
}
