#include "Engine/World.h"
#include "Engine/EnumTexts.h"

// ---- Enumerations ----

namespace {
constexpr EnumTexts<Signal, 10> signalNames({{Signal::pass, "pass"}, {Signal::fail, "fail"}, {Signal::done, "done"},
                                             {Signal::dance, "dance"}, {Signal::wave, "wave"}, {Signal::sleep, "sleep"},
                                             {Signal::wake, "wake"}, {Signal::special, "special"},
                                             {Signal::water, "water"}, {Signal::stretch, "stretch"}});
constexpr EnumTexts<HideReason, 2> hideReasonNames({{HideReason::manual, "manual"}, {HideReason::call, "call"}});
}  // namespace

std::string_view name(Signal signal) { return signalNames.text(signal); }
std::optional<Signal> parseSignal(std::string_view text) { return signalNames.parse(text); }
std::string_view name(HideReason reason) { return hideReasonNames.text(reason); }
std::optional<HideReason> parseHideReason(std::string_view text) { return hideReasonNames.parse(text); }

// ---- Presence ----
// Presence reports nothing and caps nothing until it is built.

// seam(care): inert until this feature is built.
std::vector<PresenceEvent> PresenceTracker::update(const PresenceInput&) { return {}; }
// seam(care): inert until this feature is built.
std::optional<double> PresenceTracker::maxTickRate(const PresenceInput&) const { return std::nullopt; }

// ---- Bonds ----
// Every bond scores nothing until bond levels are built.

// seam(care): inert until this feature is built.
double Bond::score() const { return 0; }
// seam(care): inert until this feature is built.
std::int64_t Bond::level() const { return 0; }
// seam(care): inert until this feature is built.
std::optional<double> Bond::pointsToNext() const { return std::nullopt; }

// ---- Daily care ----
// Snacks are not counted until daily care is built.

// seam(care): inert until this feature is built.
std::int64_t DailyCare::streak(std::string_view, std::string_view) const { return 0; }
// seam(care): inert until this feature is built.
bool DailyCare::hungry(std::string_view, std::int64_t) const { return false; }
// seam(care): inert until this feature is built.
std::optional<std::int64_t> DailyCare::feed(std::string_view, std::string_view) { return std::nullopt; }

// ---- Focus log ----

// seam(care): nothing is logged until the focus log is built.
void FocusLog::record(double, const std::string&) {}

double FocusLog::minutes(const std::string& day) const
{
    auto it = minutesByDay.find(day);
    return it == minutesByDay.end() ? 0 : it->second;
}

// seam(care): inert until this feature is built.
std::int64_t FocusLog::streak(const std::string&, const std::function<std::string(const std::string&)>&) const
{
    return 0;
}

// ---- Focus garden ----

FocusRun::FocusRun(double minutes, std::int64_t kind) : planned(std::max(60.0, minutes * 60)), kind(kind) {}

// seam(care): the seedling neither grows nor droops until the focus garden is built.
std::int64_t FocusRun::stage() const { return 0; }
// seam(care): inert until this feature is built.
bool FocusRun::advance(double, bool) { return false; }
// seam(care): the harvest is a plant of no growth until the focus garden is built.
FocusPlant FocusRun::harvest(const std::string& day) const { return FocusPlant{kind, 0, day, 0}; }

// seam(care): inert until this feature is built.
void FocusGarden::add(const FocusPlant&) {}
// seam(care): inert until this feature is built.
std::int64_t FocusGarden::nextKind(std::int64_t) const { return 0; }
// seam(care): inert until this feature is built.
bool FocusGarden::thirsty(std::string_view, std::int64_t) const { return false; }
// seam(care): inert until this feature is built.
std::int64_t FocusGarden::plantsOn(std::string_view) const { return 0; }

// ---- World: signals and speech ----
// The troupe does not react until its reactions are built.

// seam(care): inert until this feature is built.
void World::receive(Signal) {}
// seam(care): inert until this feature is built.
Creature* World::getAttention(std::optional<std::vector<Creature*>>) { return nullptr; }
// seam(care): inert until this feature is built.
std::optional<std::int64_t> World::say() { return std::nullopt; }
// seam(care): inert until this feature is built.
void World::sayHello(Creature&) {}
// seam(care): inert until this feature is built.
void World::sayGoodbye(std::int64_t) {}
// seam(care): inert until this feature is built.
void World::celebrate(double) {}

void World::setFocusMode(bool on)
{
    if (on == calm)
        return;
    calm = on;
    // seam(care): the troupe does not settle into a rest yet when focus begins.
}

// seam(care): inert until this feature is built.
void World::setBond(double, const std::string&) {}
// seam(care): inert until this feature is built.
std::optional<std::string> World::placeName(const Creature&) { return std::nullopt; }

// ---- World: quest board ----
// The board stays idle until quests are built.

// seam(care): inert until this feature is built.
std::optional<Vec2> World::questBoardSpot() const { return std::nullopt; }
// seam(care): inert until this feature is built.
bool World::startQuestNag() { return false; }
// seam(care): inert until this feature is built.
void World::questNagDecide(Creature&, MossTask&, const Surface&) {}
// seam(care): inert until this feature is built.
void World::celebrateQuestStep() {}
