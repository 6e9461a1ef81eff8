#pragma once
// What the desktop lets the program read: other programs' controls (through
// the session's accessibility bus) and the screen's pixels. The base class is
// the null object, which allows nothing (tests, runs without a desktop).
//
// The desktop has no prompt for either: asking changes nothing, and the menu
// keeps saying where to switch it on.

#include <functional>
#include <memory>
#include <string>

class QObject;

class Permissions {
public:
    virtual ~Permissions() = default;
    // The accessibility bus answers, so buttons, fields and the Dock's items
    // can be read. Asked without prompting.
    virtual bool accessibilityTrusted() { return false; }
    // Screen capture is allowed. Asked without prompting.
    virtual bool screenCaptureAllowed() { return false; }
    // Asks the user for the permission, where the desktop has a way to.
    virtual void requestAccessibility() {}
    virtual void requestScreenCapture() {}
};

// The X11 desktop: the AT-SPI bus ("org.a11y.Bus" on the session bus) is asked
// for its address; X11 lets every client capture the screen.
//
// The menu reads the answer on the main thread, so the bus is never waited
// for: it is asked in the background on the first reading and again whenever
// the bus's owner changes, and a reading gives the last answer.
class DesktopPermissions final : public Permissions {
public:
    // `sessionBus`: the address of the session bus to ask; empty: the
    // session's own.
    explicit DesktopPermissions(std::string sessionBus = {});
    ~DesktopPermissions() override;

    bool accessibilityTrusted() override;
    bool screenCaptureAllowed() override { return true; }

    // Told when an answer differs from the one before (what the menu shows
    // changed).
    std::function<void()> onChange;

private:
    void watchBus();
    void ask();
    void answered(bool trusted);

    std::string sessionBus_;
    bool watching_ = false;
    bool asking_ = false;
    bool askAgain_ = false;
    bool trusted_ = false;
    // Holds the name watch and the pending answers: they end with this object.
    std::unique_ptr<QObject> calls_;
};
