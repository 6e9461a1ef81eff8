#include "LivedInWorld.h"

#include "Engine/WindowRefresh.h"
#include "Sky/SkyClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double screenWidth = 1920;
constexpr double visibleHeight = 1055;  // below the 25-point menu bar
constexpr double menuBarHeight = 25;

// The companion's timings: a finished job lingers this long before it ends.
constexpr double finishedLinger = 40;
// A session's attention request this soon after it finished is ignored.
constexpr double attentionAfterDone = 120;

constexpr std::array<const char*, 3> projects{"tuftkins", "garden-api", "notes"};
constexpr std::array<const char*, 12> toolNames{"Edit", "Write",    "Read", "Grep",      "Glob",      "Bash",
                                                "Bash", "WebFetch", "Task", "TodoWrite", "mcp__docs", "Edit"};

// The whole seconds of the media clock, as the application's clock gate has it.
bool every(double now, std::int64_t period)
{
    return static_cast<std::int64_t>(std::floor(now)) % period == 0;
}

std::int64_t localDayNumber(double wall, double offset)
{
    return static_cast<std::int64_t>(std::floor((wall + offset) / 86400));
}

// The frame of each window, by id: what the application compares between
// refreshes to tell that a window moved.
using Signature = std::vector<std::pair<std::int64_t, Rect>>;

const Rect* frameIn(const Signature& signature, std::int64_t id)
{
    const auto it = std::lower_bound(signature.begin(), signature.end(), id,
                                     [](const auto& entry, std::int64_t key) { return entry.first < key; });
    return it != signature.end() && it->first == id ? &it->second : nullptr;
}

bool windowUnderCreatureChanged(const Signature& before, const Signature& after, const World& world)
{
    for (const auto& c : world.creatures) {
        if (!c->groundOwner || *c->groundOwner < 0)
            continue;
        const Rect* a = frameIn(before, *c->groundOwner);
        const Rect* b = frameIn(after, *c->groundOwner);
        if ((a == nullptr) != (b == nullptr) || (a && !(*a == *b)))
            return true;
    }
    return false;
}

}  // namespace

LivedInWorld::LivedInWorld(Options options)
    : world(options.worldSeed), options_(options), desk_(options.deskSeed), screens_(screens()), menuBars_(menuBars())
{
    world.setLaunchSwitches();

    for (std::size_t i = 0; i < windowCount; ++i)
        windows_.push_back(newWindow());
    world.wallClock = launchWall;
    refreshEnvironment();

    // A first launch: nothing stored, so every record takes its default.
    world.loadGrove(std::make_shared<Grove>());
    world.mossMinutes = 45;
    world.mossCare = 1;
    world.setNurserySide(1);
    world.loadBonsai(BonsaiBook{});

    const std::vector<SpeciesInfo> troupe = TestSession::troupe();
    for (std::size_t i = 0; i < options_.creatures; ++i)
        world.spawn(troupe[i % troupe.size()]);

    nextSessionAt_ = 2900 + desk_.range(0, 400);
}

std::vector<Rect> LivedInWorld::screens() const
{
    std::vector<Rect> out;
    for (std::size_t s = 0; s < screenCount; ++s)
        out.push_back(Rect{screenWidth * static_cast<double>(s), 0, screenWidth, visibleHeight});
    return out;
}

std::vector<std::optional<MenuBar>> LivedInWorld::menuBars() const
{
    std::vector<std::optional<MenuBar>> out;
    for (std::size_t s = 0; s < screenCount; ++s) {
        const double x = screenWidth * static_cast<double>(s);
        out.push_back(MenuBar{menuBarHeight, {Span{x + 640, x + 1480}}});
    }
    return out;
}

WindowInfo LivedInWorld::newWindow()
{
    const double screenX = screenWidth * static_cast<double>(desk_.pick(screenCount));
    const double w = desk_.range(360, 1300);
    const double h = desk_.range(240, 900);
    WindowInfo window;
    window.id = nextWindowID_++;
    window.frame =
        Rect{desk_.range(screenX - 40, screenX + screenWidth - w + 40), desk_.range(0, visibleHeight - h), w, h};
    switch (desk_.pick(4)) {
    case 0: window.ledges = {28, 90}; break;
    case 1:
    case 2: window.ledges = {28}; break;
    default: break;
    }
    return window;
}

void LivedInWorld::deskChanges(double dt)
{
    if (drag_) {
        const auto it =
            std::find_if(windows_.begin(), windows_.end(), [&](const WindowInfo& w) { return w.id == drag_->window; });
        if (it == windows_.end() || now_ >= drag_->until) {
            drag_.reset();
        } else {
            Rect& f = it->frame;
            f.x = std::clamp(f.x + drag_->velocity.x * dt, -200.0, screenWidth * screenCount + 200 - f.w);
            f.y = std::clamp(f.y + drag_->velocity.y * dt, 0.0, visibleHeight - 60);
            deskChanged_ = true;
        }
    }
    if (now_ < nextDeskChangeAt_)
        return;
    nextDeskChangeAt_ = now_ + desk_.range(3, 20);
    deskChanged_ = true;
    const auto any = [&] { return static_cast<std::ptrdiff_t>(desk_.pick(windows_.size())); };
    const std::size_t roll = desk_.pick(100);
    if (roll < 45) {
        // Dragged across the desk for a moment; a dragged window comes to the front.
        const auto i = any();
        const WindowInfo moved = windows_[static_cast<std::size_t>(i)];
        windows_.erase(windows_.begin() + i);
        windows_.insert(windows_.begin(), moved);
        const double angle = desk_.range(0, 2 * std::numbers::pi);
        const double speed = desk_.range(150, 900);
        drag_ = Drag{moved.id, Vec2{speed * std::cos(angle), speed * std::sin(angle)}, now_ + desk_.range(0.3, 1.4)};
        ++windowMoves_;
    } else if (roll < 60) {
        const auto i = any();
        const WindowInfo raised = windows_[static_cast<std::size_t>(i)];
        windows_.erase(windows_.begin() + i);
        windows_.insert(windows_.begin(), raised);
    } else if (roll < 75) {
        windows_.erase(windows_.begin() + any());
        windows_.insert(windows_.begin(), newWindow());
        ++windowsClosed_;
        ++windowsOpened_;
    } else if (roll < 85) {
        if (windows_.size() > windowCount - 4) {
            windows_.erase(windows_.begin() + any());
            ++windowsClosed_;
        }
    } else if (roll < 95) {
        if (windows_.size() < maxWindows) {
            windows_.insert(windows_.begin(), newWindow());
            ++windowsOpened_;
        }
    } else {
        Rect& f = windows_[static_cast<std::size_t>(any())].frame;
        f.w = std::max(240.0, f.w + desk_.range(-200, 200));
        f.h = std::clamp(f.h + desk_.range(-150, 150), 160.0, visibleHeight - f.y);
    }
}

void LivedInWorld::refreshEnvironment()
{
    lastWindowPoll_ = now_;
    deskChanged_ = false;
    // The desk's window ids are unique, so sorting by id gives the map the
    // application keeps, without a node per window on every refresh.
    signature_.clear();
    for (const WindowInfo& w : windows_)
        signature_.emplace_back(w.id, w.frame);
    std::sort(signature_.begin(), signature_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (signature_ != lastSignature_) {
        if (windowUnderCreatureChanged(lastSignature_, signature_, world))
            lastWindowChange_ = now_;
        std::swap(lastSignature_, signature_);
    }
    // No notch on these screens: the home hangs in the middle of the first.
    world.setNotchHome(NotchHome{screenWidth / 2 - 95, screenWidth / 2 + 95, visibleHeight});
    world.setEnvironment(screens_, windows_, menuBars_);
}

void LivedInWorld::housekeeping(double elapsed)
{
    const double wall = launchWall + now_;
    const double offset = 0;
    const std::int64_t hour = SkyClock::localHour(wall, offset);

    // The garden rituals: a picnic at noon and a blanket after midnight, once a day.
    if (world.userActive && !world.compact() && every(now_, 15)) {
        const std::int64_t today = localDayNumber(wall, offset);
        if (hour == 12 && lastPicnicDay_ != today) {
            if (world.startPicnic())
                lastPicnicDay_ = today;
        } else if (hour <= 3 && lastBlanketDay_ != today) {
            if (world.bringBlanket(pointer_.x))
                lastBlanketDay_ = today;
        }
    }

    // The companion's once-a-second look at its sessions.
    if (coding_ && coding_->finishedAt && now_ - *coding_->finishedAt > finishedLinger)
        if (const Creature* w = world.creature(coding_->creatureID); w && w->job)
            world.endJob(coding_->creatureID);

    if (every(now_, 60))
        world.checkWishwillow(static_cast<std::int64_t>(std::floor((world.wallClock - 978307200) / 86400)));
    // A meteor shower now and then on an active night.
    if (world.isNight && world.userActive && !world.spectacle && desk_.halfOpen(0, 1) < elapsed / 6000)
        world.requestEvent(SpectacleKind::meteors);
    world.month = SkyClock::localMonth(wall, offset);
    world.isNight = hour < 6 || hour >= 19;
    world.checkLanternFestival(hour);

    // The weather service brings new local weather every hour or few.
    if (now_ >= nextWeatherAt_) {
        nextWeatherAt_ = now_ + desk_.range(1800, 4 * 3600);
        const Sky sky = allSkies[desk_.pick(allSkies.size())];
        world.setWeather(LocalWeather{sky, desk_.range(0, 40), desk_.range(-8, 6), "Soakville"}, std::nullopt);
    }
}

void LivedInWorld::movePointer(double dt)
{
    if (now_ >= nextPointerGoalAt_) {
        nextPointerGoalAt_ = now_ + desk_.range(0.5, 8);
        pointerGoal_ = Vec2{desk_.range(0, screenWidth * screenCount), desk_.range(0, visibleHeight)};
    }
    const Vec2 towards = pointerGoal_ - pointer_;
    const double distance = towards.length();
    const double reach = 1400 * dt;
    pointer_ = distance <= reach ? pointerGoal_ : pointer_ + towards * (reach / distance);
}

void LivedInWorld::typing()
{
    // The user types in bursts; the typing watch hushes the troupe after 12 s
    // and offers a stretch break after a burst of more than 30 s.
    if (now_ >= nextTypingAt_) {
        typingFrom_ = now_;
        typingUntil_ = now_ + desk_.range(15, 150);
        nextTypingAt_ = typingUntil_ + desk_.range(300, 2400);
    }
    if (now_ - lastTypingCheck_ < 0.25)
        return;
    lastTypingCheck_ = now_;
    const double sinceKey = now_ >= typingFrom_ && now_ < typingUntil_ ? 0.3 : now_ - typingUntil_;
    if (sinceKey < 1.2) {
        if (!typingSince_)
            typingSince_ = now_;
    } else if (sinceKey > 4 && typingSince_) {
        const double start = *typingSince_;
        typingSince_.reset();
        if (world.hushed) {
            world.hushed = false;
            if ((now_ - sinceKey) - start > 30 && !world.compact())
                world.stretchBreak();
        }
    }
    if (typingSince_ && now_ - *typingSince_ > 12 && !world.hushed)
        world.hushed = true;
}

void LivedInWorld::startSession()
{
    const std::string project = projects[static_cast<std::size_t>(sessionsStarted_) % projects.size()];
    const std::string session = "soak-" + std::to_string(sessionsStarted_);
    // The terminal is one of the windows near the front.
    std::optional<std::int64_t> terminal;
    if (!windows_.empty())
        terminal = windows_[desk_.pick(std::min<std::size_t>(windows_.size(), 8))].id;
    const auto workerID = world.startJob(terminal, Craft::garden, std::nullopt);
    ++sessionsStarted_;
    nextSessionAt_ = 3600 * static_cast<double>(sessionsStarted_) + 2900 + desk_.range(0, 400);
    if (!workerID)
        return;
    world.labelJob(*workerID, project);
    world.bonsaiStart(project, session, terminal, std::nullopt, std::nullopt, std::nullopt);
    Coding c;
    c.session = session;
    c.project = project;
    c.creatureID = *workerID;
    c.nextEventAt = now_ + desk_.range(2, 20);
    c.doneAt = now_ + desk_.range(900, 2100);
    c.endAt = c.doneAt + desk_.range(60, 300);
    coding_ = c;
}

void LivedInWorld::sessionEvent(Coding& c)
{
    c.nextEventAt = now_ + desk_.range(4, 60);
    const std::int64_t id = c.creatureID;
    if (!world.creature(id))
        return;
    const std::size_t roll = desk_.pick(100);
    if (roll < 62) {
        const std::string name = toolNames[desk_.pick(toolNames.size())];
        const bool test = name == "Bash" && desk_.pick(3) == 0;
        world.claudeTool(id, claudeToolFrom(name), test ? "Test" : name);
        if (test)
            world.claudeTestsPassed(id);
        if (name == "TodoWrite") {
            if (c.todos == 0 || c.todosDone >= c.todos) {
                c.todos = static_cast<std::int64_t>(3 + desk_.pick(6));
                c.todosDone = 0;
            } else {
                ++c.todosDone;
            }
            world.claudePlan(id, c.todos, c.todosDone);
        }
    } else if (roll < 70) {
        world.claudeContext(id, static_cast<std::int64_t>(20 + desk_.pick(80)));
    } else if (roll < 78) {
        world.claudeToolFailed(id, desk_.pick(3) == 0);
    } else if (roll < 83) {
        world.claudeHelperDone(id);
    } else if (roll < 85) {
        world.claudeCompact(id);
    } else if (roll < 92) {
        if (!(c.finishedAt && now_ - *c.finishedAt < attentionAfterDone))
            world.jobNeedsAttention(id);
    } else {
        world.claudeTool(id, ClaudeTool::build, "Edit");
    }
}

void LivedInWorld::endSession()
{
    const Coding ended = *coding_;
    coding_.reset();
    world.endJob(ended.creatureID);
    world.bonsaiEnd(ended.project);
    world.claudeGoodbye(ended.creatureID);
}

void LivedInWorld::codingCompanion()
{
    if (!coding_ && now_ >= nextSessionAt_)
        startSession();
    if (!coding_)
        return;
    Coding& c = *coding_;
    if (now_ >= c.endAt) {
        endSession();
        return;
    }
    if (!c.finishedAt && now_ >= c.doneAt) {
        // The agent is done: the grove is fed and the tree blooms whether or
        // not the worker is still at its job.
        world.feedGrove(1);
        world.bonsaiGrow(c.project, BonsaiPart::bloom, 1);
        const Creature* w = world.creature(c.creatureID);
        if (w && w->job && w->job->phase != Job::Phase::finished) {
            world.plantWinFlag(c.creatureID);
            world.claudeSummary(c.creatureID, "Tidied the desk and grew the tests");
            world.finishJob(c.creatureID);
        }
        c.finishedAt = now_;
        return;
    }
    if (!c.finishedAt && now_ >= c.nextEventAt)
        sessionEvent(c);
}

double LivedInWorld::nextRate(double windowChangeAge) const
{
    double rate = windowChangeAge < WindowRefresh::fastWindow ? 60 : world.desiredTickRate();
    bool fastScene = world.spectacle || !world.playBalls.empty() || world.ferry || world.merchant;
    bool props = false;
    for (const auto& c : world.creatures) {
        fastScene = fastScene || c->grapple.has_value() || c->gliding;
        props = props || c->job.has_value();
    }
    if (fastScene)
        rate = 60;
    // A job shows its work-site props.
    if (props)
        rate = std::max(rate, 12.0);
    if (options_.userAway)
        rate = std::min(rate, 12.0);
    return rate;
}

void LivedInWorld::tick()
{
    const double dt = 1 / rate_;
    now_ += dt;
    ++ticks_;
    if (now_ - lastHousekeeping_ >= 1) {
        housekeeping(now_ - lastHousekeeping_);
        lastHousekeeping_ = now_;
    }

    const double windowChangeAge = now_ - lastWindowChange_;
    deskChanges(dt);
    const double interval = WindowRefresh::refreshInterval(windowChangeAge, WindowRefresh::anyBusy(world));
    if (now_ - lastWindowPoll_ >= interval && (deskChanged_ || !options_.refreshOnlyChangedDesk))
        refreshEnvironment();

    movePointer(dt);
    world.cursor = pointer_;
    world.wallClock = launchWall + now_;
    world.utcOffset = 0;

    world.step(dt);
    drainQueues();

    typing();
    codingCompanion();
    rate_ = nextRate(windowChangeAge);
}

void LivedInWorld::drainQueues()
{
    // The application hands every queue to its consumers after each step;
    // here they are emptied, one by one, without keeping what they held.
    world.drainEvents();
    world.drainGroveEvents();
    world.drainSpectacleEvents();
    world.drainClaudeEvents();
    world.drainBonsaiEvents();
    world.drainBuildEvents();
    world.drainTerrainEvents();
    world.drainExpeditionEvents();
    world.drainTeamEvents();
    world.drainMossEvents();
    world.drainSproutEvents();
    world.drainGardenEvents();
    world.drainEcoEvents();
    world.drainHomeEvents();
    world.drainPlanEvents();
    world.drainMerchantEvents();
    world.drainAdventureEvents();
}

void LivedInWorld::advance(double seconds)
{
    const double until = now_ + seconds;
    while (now_ < until)
        tick();
}

bool LivedInWorld::ensureExpedition()
{
    const auto underWay = [&] {
        return std::any_of(world.creatures.begin(), world.creatures.end(),
                           [](const auto& c) { return c->expedition.has_value(); });
    };
    if (underWay())
        return true;
    world.startExpeditionWithAnyone(ExpeditionGoal::Summit{});
    return underWay();
}
