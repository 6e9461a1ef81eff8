#pragma once
// Text lines read with the Tesseract engine and its English language data.

#include "Sensing/ScreenText.h"

#include <memory>
#include <string>

namespace TesseractReader {

// A reader with the English language data loaded; nothing, with the reason
// in `whyNot`, when the engine or the data cannot be had. `dataFolder`: where
// the language data lies; empty: the engine's own place (or TESSDATA_PREFIX).
std::unique_ptr<ScreenText::TextReader> open(std::string& whyNot, const std::string& dataFolder = {});

}  // namespace TesseractReader
