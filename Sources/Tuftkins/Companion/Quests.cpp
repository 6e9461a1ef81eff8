#include "Companion/Quests.h"

#include "Defaults.h"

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

std::optional<std::vector<QuestStore::Step>> decodeQuestSteps(const json& raw)
{
    if (!raw.is_array())
        return std::nullopt;
    std::vector<QuestStore::Step> steps;
    for (const json& s : raw) {
        if (!s.is_object() || !s.contains("text") || !s.contains("done") || !s.at("text").is_string() ||
            !s.at("done").is_boolean())
            return std::nullopt;
        QuestStore::Step step{s.at("text").get<std::string>(), s.at("done").get<bool>(), std::nullopt};
        if (s.contains("doneAt")) {
            if (!s.at("doneAt").is_number() || !std::isfinite(s.at("doneAt").get<double>()))
                return std::nullopt;
            step.doneAt = s.at("doneAt").get<double>();
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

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

QuestStore::QuestStore(Defaults& defaults, std::function<double()> wall)
    : defaults_(defaults), wall_(std::move(wall))
{
    lastProgress_ = now2001();
    std::optional<std::vector<Step>> stored;
    if (const json* raw = defaults_.find(key))
        stored = decodeQuestSteps(*raw);
    if (stored) {
        steps_ = std::move(*stored);
        if (const auto progress = defaults_.number(std::string(key) + ".progress"); progress && std::isfinite(*progress))
            lastProgress_ = *progress;
        return;
    }
    for (const char* text : builtInQuestSteps)
        steps_.push_back(Step{text, false, std::nullopt});
    save();
}

double QuestStore::now2001() const { return wall_() - questEpochOffset; }

void QuestStore::add(const std::string& text)
{
    const std::string clean = trimmedQuestText(text);
    // A list past the cap is a script run away, not a to-do list; every step
    // added would otherwise stay in the settings and make each save slower.
    if (clean.empty() || steps_.size() >= maxSteps)
        return;
    steps_.push_back(Step{firstUtf8Characters(clean, maxText), false, std::nullopt});
    save();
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
    json list = json::array();
    for (const Step& s : steps_) {
        json step{{"text", s.text}, {"done", s.done}};
        if (s.doneAt)
            step["doneAt"] = *s.doneAt;
        list.push_back(std::move(step));
    }
    defaults_.set({{key, std::move(list)}, {std::string(key) + ".progress", lastProgress_}});
}

std::string QuestStore::listing() const
{
    std::string out;
    for (std::size_t i = 0; i < steps_.size(); ++i)
        out += std::string(steps_[i].done ? "[x] " : "[ ] ") + std::to_string(i + 1) + ". " + steps_[i].text + "\n";
    return out.empty() ? "\n" : out;
}
