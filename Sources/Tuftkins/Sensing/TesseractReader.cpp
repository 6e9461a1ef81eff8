#include "TesseractReader.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <vector>

// The engine may spread a recognition over an OpenMP thread pool. Where the
// runtime is loaded (weakly linked: an engine built without OpenMP brings
// none), parallel regions are made to run on the calling thread, so a read
// costs one worker thread and no more.
extern "C" __attribute__((weak)) void omp_set_max_active_levels(int levels);

namespace {

// Screens are read at one pixel per point; about 96 pixels per inch.
constexpr int screenPixelsPerInch = 96;

class Reader final : public ScreenText::TextReader {
public:
    std::vector<ScreenText::LineBox> lines(const ScreenText::GreyPicture& picture) override
    {
        std::vector<ScreenText::LineBox> out;
        if (picture.width <= 0 || picture.height <= 0 ||
            picture.pixels.size() < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
            return out;
        if (omp_set_max_active_levels)
            omp_set_max_active_levels(0);
        engine.SetImage(picture.pixels.data(), picture.width, picture.height, 1, picture.width);
        engine.SetSourceResolution(screenPixelsPerInch);
        if (engine.Recognize(nullptr) == 0) {
            const std::unique_ptr<tesseract::ResultIterator> it(engine.GetIterator());
            constexpr auto level = tesseract::RIL_TEXTLINE;
            if (it && !it->Empty(level)) {
                do {
                    int left = 0, top = 0, right = 0, bottom = 0;
                    if (!it->Empty(level) && it->BoundingBox(level, &left, &top, &right, &bottom))
                        out.push_back(ScreenText::LineBox{static_cast<double>(left), static_cast<double>(top),
                                                          static_cast<double>(right - left),
                                                          static_cast<double>(bottom - top)});
                } while (it->Next(level));
            }
        }
        // The picture belongs to the caller: let go of it and of the results.
        engine.Clear();
        return out;
    }

    tesseract::TessBaseAPI engine;
};

}  // namespace

std::unique_ptr<ScreenText::TextReader> TesseractReader::open(std::string& whyNot, const std::string& dataFolder)
{
    auto reader = std::make_unique<Reader>();
    // The engine's own chatter (resolution guesses, missing-file notes) would
    // fill the log every few seconds; the one line that matters is ours.
    reader->engine.SetVariable("debug_file", "/dev/null");
    // Its image library complains on standard error about boxes at a
    // picture's edge, which screens have plenty of.
    setMsgSeverity(L_SEVERITY_NONE);
    if (reader->engine.Init(dataFolder.empty() ? nullptr : dataFolder.c_str(), "eng", tesseract::OEM_LSTM_ONLY) != 0) {
        whyNot = "Tesseract could not load its English language data (the tesseract-ocr-eng package)";
        return nullptr;
    }
    reader->engine.SetPageSegMode(tesseract::PSM_AUTO);
    return reader;
}
