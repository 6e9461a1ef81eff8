#include "Showcase/RenderModes.h"

#include "Showcase/ArtPreview.h"

#include <QGuiApplication>

#include <cstdlib>
#include <ctime>

bool RenderModes::runIfRequested(const std::vector<std::string>& arguments)
{
    const auto artFolder = ArtPreview::requestedFolder(arguments, "--render-art");
    if (!artFolder)
        return false;
    // Text and gradients need a GUI application, but no display: the
    // pictures are drawn in memory.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "tuftkins";
    char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    ArtPreview::writeAll(*artFolder, static_cast<double>(std::time(nullptr)));
    return true;
}
