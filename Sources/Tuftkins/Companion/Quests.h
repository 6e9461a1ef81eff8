#pragma once
// The quest: a short numbered to-do list the user keeps through the control
// interface, stored under "quest.v1" with the time of the last step ticked
// off under "quest.v1.progress". Steps are numbered from 1.

#include "Store/CompanionRecords.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Defaults;

class QuestStore {
public:
    using Step = QuestStep;
    static constexpr std::size_t maxText = 80;
    static constexpr std::size_t maxSteps = 100;

    // `wall` gives seconds since 1970. Nothing stored (or a value that is no
    // list, kept aside and logged): the built-in steps, saved at once. A
    // step that does not read is skipped alone, the stored list kept aside
    // and one line logged.
    QuestStore(Defaults& defaults, std::function<double()> wall,
               const std::function<void(const std::string&)>& log = nullptr);

    const std::vector<Step>& steps() const { return steps_; }
    // Seconds since 2001 of the last step ticked off (or of the first start).
    double lastProgress() const { return lastProgress_; }

    enum class Added { yes, noText, full };
    // Refused when the text is only white space, and once the list holds
    // maxSteps steps.
    Added add(const std::string& text);
    // False when the number is out of range or nothing changes.
    bool setDone(std::int64_t number, bool done);
    void remove(std::int64_t number);
    void save();
    // One line per step: "[x] 2. text"; a lone line break for no steps.
    std::string listing() const;

private:
    double now2001() const;

    Defaults& defaults_;
    std::function<double()> wall_;
    std::vector<Step> steps_;
    double lastProgress_ = 0;
};
