// The one place at launch where the delegate connects its long-lived
// services to itself and to the World.

#include "Shell/AppDelegate.h"

#include "Defaults.h"

#include <algorithm>

void AppDelegate::setUpCompanion()
{
    // The troupe out now met the user today, each with its species' bond.
    for (const auto& c : world.creatures) {
        services.bonds->markSeenToday(c->species.id);
        world.setBond(services.bonds->bond(c->species.id).strength(), c->species.id);
    }
    // Today's meeting is kept at once: a launch that ends before the first
    // periodic save still counts the day.
    services.bonds->save();
    // A change of the desktop's icons changes what the menu offers (the Dock
    // is wired with the rest of its callbacks in wireDock).
    services.icons->onChange = [this] { services.menu->rebuildMenu(); };
    services.icons->refresh();
    if (services.weatherNet) {
        weather = std::make_unique<WeatherService>(world, host_.defaults, std::move(services.weatherNet), host_.log);
        weather->onChange = [this] {
            schedule(60);
            services.menu->rebuildMenu();
        };
        weather->restart();
    }
    // The quest lives in its own store; the world's board stays down.
    world.questBoard.reset();
    if (host_.controlPort)
        control.start(*host_.controlPort, localPages());
}

std::map<std::string, std::function<std::string()>> AppDelegate::localPages()
{
    // The links' pairing, invitation and Terrarium pages, and the companion's own.
    auto pages = services.links->pages();
    pages["/chat"] = [this] { return chatPage(); };
    pages["/journal"] = [this] { return control.journalPage(); };
    pages["/scrapbook"] = [this] { return Scrapbook::page(*services.dayLog); };
    return pages;
}

void AppDelegate::networkChanged(bool nowOnline)
{
    if (online && *online != nowOnline) {
        world.machineSignal(nowOnline ? MachineSignal(MachineSignal::Online{}) : MachineSignal(MachineSignal::Offline{}));
        schedule(60);
    }
    online = nowOnline;
}
