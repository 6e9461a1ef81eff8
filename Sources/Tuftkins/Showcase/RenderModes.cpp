#include "Showcase/RenderModes.h"

#include "Showcase/ArtPreview.h"
#include "Showcase/ShowcaseRender.h"

#include <QGuiApplication>

#include <cstdlib>
#include <ctime>
#include <optional>

bool RenderModes::runIfRequested(const std::vector<std::string>& arguments)
{
    const auto artFolder = ArtPreview::requestedFolder(arguments, "--render-art");
    const auto showcaseFolder = ArtPreview::requestedFolder(arguments, "--render-showcase");
    if (!artFolder && !showcaseFolder)
        return false;
    // Text and gradients need a GUI application, but no display: the
    // pictures are drawn in memory.
    int argc = 1;
    char name[] = "tuftkins";
    char* argv[] = {name, nullptr};
    std::optional<QGuiApplication> application;
    if (!QCoreApplication::instance()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application.emplace(argc, argv);
    }
    // The art sheets come first and end the run.
    if (artFolder)
        ArtPreview::writeAll(*artFolder, static_cast<double>(std::time(nullptr)));
    else
        ShowcaseRender::writeAll(*showcaseFolder, SpriteLibrary::loadAll());
    return true;
}
