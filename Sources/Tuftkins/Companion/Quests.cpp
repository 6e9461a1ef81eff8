#include "Companion/Quests.h"

#include "Defaults.h"
#include "Store/CompanionRecords.h"
#include "Store/Records.h"
#include "Store/StoredKeys.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>

using nlohmann::json;

namespace {

// Seconds from 1970 to 2001, the reference the stored dates count from.
constexpr double questEpochOffset = 978307200;

constexpr std::array<const char*, 9> builtInQuestSteps{
    "Pick one thing to finish today", "Write the failing test first", "Make the test pass",
    "Tidy what you touched",          "Run the whole test suite",     "Write a clear commit message",
    "Push and open a review",         "Answer one review comment",    "Stretch and drink some water"};

std::string trimmedQuestText(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The first `count` UTF-8 characters.
std::string firstUtf8Characters(const std::string& text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count)
            return text.substr(0, i);
    return text;
}

}  // namespace

QuestStore::QuestStore(Defaults& defaults, std::function<double()> wall,
                       const std::function<void(const std::string&)>& log)
    : defaults_(defaults), wall_(std::move(wall))
{
    lastProgress_ = now2001();
    const auto stored = Records::readEntries(defaults_, StoredKeys::quest, log, "step(s)", Records::decodeQuestSteps);
    if (stored) {
        steps_ = std::move(*stored);
        if (const auto progress = defaults_.number(StoredKeys::questProgress); progress && std::isfinite(*progress))
            lastProgress_ = *progress;
        return;
    }
    // The examples go only where there is no list of the user's: a stored
    // value that is no list at all is kept aside before they are saved.
    for (const char* text : builtInQuestSteps)
        steps_.push_back(Step{text, false, std::nullopt});
    save();
}

double QuestStore::now2001() const { return wall_() - questEpochOffset; }

QuestStore::Added QuestStore::add(const std::string& text)
{
    const std::string clean = trimmedQuestText(text);
    if (clean.empty())
        return Added::noText;
    // A list past the cap is a script run away, not a to-do list; every step
    // added would otherwise stay in the settings and make each save slower.
    if (steps_.size() >= maxSteps)
        return Added::full;
    steps_.push_back(Step{firstUtf8Characters(clean, maxText), false, std::nullopt});
    save();
    return Added::yes;
}

bool QuestStore::setDone(std::int64_t number, bool done)
{
    if (number < 1 || number > static_cast<std::int64_t>(steps_.size()))
        return false;
    Step& step = steps_[static_cast<std::size_t>(number - 1)];
    if (step.done == done)
        return false;
    step.done = done;
    step.doneAt = done ? std::optional<double>(now2001()) : std::nullopt;
    if (done)
        lastProgress_ = now2001();
    save();
    return true;
}

void QuestStore::remove(std::int64_t number)
{
    if (number < 1 || number > static_cast<std::int64_t>(steps_.size()))
        return;
    steps_.erase(steps_.begin() + (number - 1));
    save();
}

void QuestStore::save()
{
    defaults_.set({{StoredKeys::quest, Records::encodeQuestSteps(steps_)}, {StoredKeys::questProgress, lastProgress_}});
}

std::string QuestStore::listing() const
{
    std::string out;
    for (std::size_t i = 0; i < steps_.size(); ++i)
        out += std::string(steps_[i].done ? "[x] " : "[ ] ") + std::to_string(i + 1) + ". " + steps_[i].text + "\n";
    return out.empty() ? "\n" : out;
}
