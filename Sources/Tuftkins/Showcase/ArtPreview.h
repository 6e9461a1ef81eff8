#pragma once
// The art-sheet render mode: "--render-art DIR" paints review sheets of the
// pixel art (islands, wildlife, the home and porch, the logo and icons,
// houses, sprouts, bonsai, builds, weather, trees, story props and the grove)
// into PNG files in DIR, without starting the application.

#include <QImage>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ArtPreview {

// One output file and the painter of its picture (a null image when its
// canvas could not be made).
struct Sheet {
    std::string fileName;
    std::function<QImage()> paint;
};

// Every sheet in the order the files are written. `now` (seconds since 1970)
// dates the porch's postcards, whose ages are fixed offsets from it.
std::vector<Sheet> sheets(double now);

// The folder after the first `flag` among the arguments (relative to the
// current directory), none when the flag is missing or last.
std::optional<std::filesystem::path> requestedFolder(const std::vector<std::string>& arguments,
                                                     std::string_view flag);

// Writes the picture as PNG under a temporary name in the same folder and
// renames it, so a file of that name is never half-written. False when
// nothing was written.
bool write(const QImage& image, const std::filesystem::path& file);

// Makes the folder (errors ignored) and writes every sheet into it; a sheet
// that cannot be painted or written is skipped.
void writeAll(const std::filesystem::path& folder, double now);

}  // namespace ArtPreview
