#pragma once
// What the menu's actions ask of the desktop: alerts, a text prompt, the
// clipboard, the file manager, the beep and work off the main thread. Each is
// a plain function so that tests stand in for the desktop; one left empty
// does nothing (a prompt left empty answers as if cancelled).

#include "Image.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct AlertText {
    std::string message;
    std::string informative;
};

// A text prompt: the alert's texts, a one-line field and two buttons.
struct TextPrompt {
    AlertText text;
    std::string confirm;  // the first button, the default
    std::string cancel;
    std::string placeholder;
    std::string prefill;
};

// What the postcard alert shows, painted by the desktop side.
struct PostcardPicture {
    std::string from;    // "your tablet", "a friend's computer"
    std::string writer;  // the species' name, or "A Tuftkin"
    std::shared_ptr<const Image> writerFrame;  // null: no creature drawn
    std::shared_ptr<const Image> home;         // the hanging home
};

struct DesktopSinks {
    std::function<void()> beep;
    // The file, selected, in the file manager.
    std::function<void(const std::filesystem::path&)> reveal;
    // A folder opened in the file manager.
    std::function<void(const std::filesystem::path&)> openFolder;
    // Replaces the clipboard with plain text.
    std::function<void(const std::string&)> copyText;
    // A modal alert in front of every window, with the one default button.
    std::function<void(const AlertText&)> alert;
    // The text typed when the confirm button closed the prompt; none otherwise.
    std::function<std::optional<std::string>(const TextPrompt&)> ask;
    // A modal alert with the postcard painted in it.
    std::function<void(const AlertText&, const PostcardPicture&)> showPostcard;
    // Runs `work` on a worker thread and hands its result to `done` on the
    // main loop. Empty: both run at once, here.
    using Work = std::function<std::optional<std::filesystem::path>()>;
    using Done = std::function<void(const std::optional<std::filesystem::path>&)>;
    std::function<void(Work, Done)> inBackground;
};

// The desktop's own: D-Bus for the file manager, Qt for the rest.
DesktopSinks makeQtDesktopSinks();
