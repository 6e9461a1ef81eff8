#include "Control/StatusDocument.h"

#include "Engine/World.h"
#include "Wire/ControlJson.h"

#include <limits>

namespace {

using ControlJson::appendQuoted;
using ControlJson::cut;

std::string_view name(Job::Phase phase)
{
    switch (phase) {
    case Job::Phase::travel: return "travel";
    case Job::Phase::working: return "working";
    case Job::Phase::finished: return "finished";
    case Job::Phase::leaving: return "leaving";
    }
    return "travel";
}

// Appends members one by one, commas between them.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

    Writer& key(std::string_view k)
    {
        if (!first_)
            out_ += ',';
        first_ = false;
        appendQuoted(out_, k);
        out_ += ':';
        return *this;
    }
    void integer(std::int64_t v) { out_ += std::to_string(v); }
    void boolean(bool v) { out_ += v ? "true" : "false"; }
    void text(std::string_view v) { appendQuoted(out_, v); }
    void decimal(double v) { out_ += ControlJson::decimal(v); }
    void null() { out_ += "null"; }
    void raw(std::string_view json) { out_ += json; }
    void optionalInteger(const std::optional<std::int64_t>& v) { v ? integer(*v) : null(); }

private:
    std::string& out_;
    bool first_ = true;
};

// An array of the items `write` produces, one object per call that returns true.
template <class Items, class Write>
void objects(std::string& out, const Items& items, Write&& write)
{
    out += '[';
    bool first = true;
    for (const auto& item : items) {
        std::string object = "{";
        Writer w(object);
        if (!write(item, w))
            continue;
        object += '}';
        if (!first)
            out += ',';
        first = false;
        out += object;
    }
    out += ']';
}

}  // namespace

std::string statusDocument(const World& world, const HostStatus& host)
{
    const double top = host.firstScreen ? host.firstScreen->maxY() : 0;
    const double walkLine =
        world.screens.empty() ? std::numeric_limits<double>::infinity() : world.screens.front().maxY();
    const auto down = [top](double y) { return cut(top - y); };

    std::string out;
    out.reserve(4096);
    out += '{';
    Writer doc(out);
    doc.key("ok").boolean(true);

    doc.key("tuftkins");
    out += '[';
    for (std::size_t i = 0; i < world.creatures.size(); ++i) {
        if (i > 0)
            out += ',';
        appendQuoted(out, world.creatures[i]->species.id);
    }
    out += ']';

    doc.key("focus");
    host.focusLabel ? doc.text(*host.focusLabel) : doc.null();
    doc.key("paused").boolean(host.paused);
    doc.key("hidden");
    host.hidden ? doc.text(name(*host.hidden)) : doc.null();
    doc.key("away").boolean(host.away);
    doc.key("focusToday").integer(cut(host.focusToday));
    doc.key("streak").integer(host.streak);

    doc.key("busy");
    objects(out, world.creatures, [&](const auto& c, Writer& w) {
        if (!c->job)
            return false;
        w.key("tuftkin").text(c->species.id);
        w.key("craft").text(name(c->job->craft));
        w.key("shelf").boolean(c->job->shelfSide.has_value());
        w.key("x").integer(cut(c->pos.x));
        w.key("y").integer(down(c->pos.y));
        return true;
    });

    doc.key("claude");
    objects(out, world.creatures, [&](const auto& c, Writer& w) {
        if (!c->job || c->job->kind != Job::Kind::claude)
            return false;
        const Job& job = *c->job;
        w.key("tuftkin").text(c->species.id);
        // A worker dozing at its box while the agent waits is not at work.
        const bool resting = job.resting && (job.phase == Job::Phase::travel || job.phase == Job::Phase::working);
        w.key("phase").text(resting ? "resting" : name(job.phase));
        w.key("blocks").integer(job.blocks);
        w.key("work").integer(cut(job.workSeconds));
        w.key("window").optionalInteger(job.windowID);
        w.key("side");
        job.shelfSide ? w.integer(cut(*job.shelfSide)) : w.null();
        w.key("label").text(job.label.value_or(""));
        return true;
    });

    doc.key("ledges").integer(static_cast<std::int64_t>(world.terminalLedges.size()));

    doc.key("trees");
    objects(out, world.bonsaiPlacements, [&](const BonsaiPlacement& p, Writer& w) {
        w.key("project").text(p.project);
        w.key("slot").integer(p.slot);
        w.key("window").optionalInteger(p.windowID);
        w.key("x").integer(cut(p.base.x));
        w.key("y").integer(cut(p.base.y));
        w.key("scale").decimal(p.scale);
        return true;
    });

    doc.key("expeditions");
    objects(out, world.creatures, [&](const auto& c, Writer& w) {
        if (!c->expedition)
            return false;
        const Expedition& e = *c->expedition;
        w.key("tuftkin").text(c->species.id);
        w.key("goal");
        if (const auto* treasure = e.goal.as<ExpeditionGoal::Treasure>())
            w.text("chest " + std::to_string(treasure->chest));
        else
            w.text("summit");
        w.key("phase").text(name(e.phase));
        w.key("leg").integer(e.index);
        w.key("legs");
        std::string legs = "[";
        bool first = true;
        for (LegMethod m : e.methods()) {
            if (!first)
                legs += ',';
            first = false;
            appendQuoted(legs, name(m));
        }
        legs += ']';
        w.raw(legs);
        w.key("x").integer(cut(c->pos.x));
        w.key("y").integer(down(c->pos.y));
        w.key("activity").text(name(c->activity));
        return true;
    });

    doc.key("chests");
    objects(out, world.chests, [&](const Chest& chest, Writer& w) {
        w.key("id").integer(chest.id);
        w.key("x").integer(cut(chest.pos.x));
        w.key("y").integer(down(chest.pos.y));
        w.key("golden").boolean(chest.golden);
        w.key("carriedBy").optionalInteger(chest.carriedBy);
        return true;
    });

    doc.key("who");
    objects(out, world.creatures, [&](const auto& c, Writer& w) {
        w.key("id").integer(c->id);
        w.key("species").text(c->species.id);
        w.key("activity").text(name(c->activity));
        w.key("grounded").boolean(c->isGrounded());
        w.key("x").integer(cut(c->pos.x));
        w.key("y").integer(down(c->pos.y));
        w.key("job").boolean(c->job.has_value());
        w.key("home").boolean(c->homeUntil.has_value());
        w.key("ground").optionalInteger(c->groundOwner);
        return true;
    });

    doc.key("door");
    world.door() ? doc.integer(cut(*world.door())) : doc.null();
    doc.key("flags").integer(static_cast<std::int64_t>(world.flags.size()));
    doc.key("ziplines").integer(static_cast<std::int64_t>(world.ziplines.size()));
    doc.key("stairs").integer(static_cast<std::int64_t>(world.stairs.size()));
    doc.key("rails").integer(static_cast<std::int64_t>(world.rails.size()));
    doc.key("widgets").integer(static_cast<std::int64_t>(world.widgetIDs.size()));
    doc.key("pantry").integer(world.pantry);
    doc.key("care").integer(world.homeCare);
    doc.key("houseStage").integer(world.houseStage());
    doc.key("birds").integer(static_cast<std::int64_t>(world.birds.size()));
    doc.key("critters").integer(static_cast<std::int64_t>(world.critters.size()));
    doc.key("ownDay").boolean(world.ownDay());
    doc.key("barrel").decimal(ControlJson::round2(world.rainBarrel));
    doc.key("patch").text(world.patchSaved());
    doc.key("mail").integer(static_cast<std::int64_t>(world.mailbox.size()));
    doc.key("unread").integer(world.unreadMail());
    doc.key("mailOpen").boolean(world.mailOpen);
    doc.key("lanterns").integer(static_cast<std::int64_t>(world.mossLanterns.size()));
    doc.key("seeds").text(world.seedTinSaved());
    doc.key("leaves").decimal(ControlJson::round2(world.porchLeaves));
    doc.key("snow").decimal(ControlJson::round2(world.roofSnow));
    doc.key("jar").integer(world.fireflyJar);
    doc.key("hive").boolean(world.hasHive());
    doc.key("basket");
    world.basket ? doc.text(name(world.basket->phase)) : doc.null();
    doc.key("basketLanding");
    if (const auto landing = world.basketLanding())
        doc.integer(cut(landing->y));
    else
        doc.null();
    doc.key("ax").boolean(host.accessibility);

    doc.key("menuBar");
    out += '[';
    for (std::size_t i = 0; i < world.menuBars.size(); ++i) {
        if (i > 0)
            out += ',';
        const auto& bar = world.menuBars[i];
        if (!bar) {
            out += "null";
            continue;
        }
        out += '[';
        for (std::size_t k = 0; k < bar->clear.size(); ++k) {
            if (k > 0)
                out += ',';
            out += '[' + std::to_string(cut(bar->clear[k].lo)) + ',' + std::to_string(cut(bar->clear[k].hi)) + ']';
        }
        out += ']';
    }
    out += ']';

    doc.key("topWalks");
    out += '[';
    bool firstWalk = true;
    for (const Surface& s : world.surfaces) {
        if (s.kind != Surface::Kind::windowTop || !(s.y > walkLine - 40))
            continue;
        if (!firstWalk)
            out += ',';
        firstWalk = false;
        out += '[' + std::to_string(cut(s.minX)) + ',' + std::to_string(cut(s.maxX)) + ',' + std::to_string(cut(s.y)) +
               ']';
    }
    out += ']';

    // Only while saves fail, so a client sees a change it asked for is not
    // on disk yet; otherwise the document is as it always was.
    if (host.saveProblem)
        doc.key("saveError").text(*host.saveProblem);

    out += '}';
    return out;
}
