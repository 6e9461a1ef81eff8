// The settings switches of the status menu and the prompts that belong with
// them: each flips its setting and carries out what the change needs now.
// The menu is built afresh on every opening, so rebuildMenu() only makes
// sure there is one.

#include "Shell/AppDelegate.h"

#include "Companion/ClaudeBuddy.h"
#include "Defaults.h"
#include "Store/StoredKeys.h"

namespace {

// Writes the opposite of what the setting reads now and returns the new value.
// `unset` is what a key that holds no Boolean reads as.
bool flipSetting(Defaults& defaults, const std::string& key, bool unset)
{
    const bool now = !defaults.boolean(key).value_or(unset);
    defaults.set(key, now);
    return now;
}

}  // namespace

MenuSnapshot::SettingsView AppDelegate::settingsView()
{
    const Defaults& d = host_.defaults;
    MenuSnapshot::SettingsView v;
    v.icons = d.boolean(StoredKeys::iconsEnabled).value_or(false);
    v.iconsError = services.icons->lastError();
    v.meetings = d.boolean(StoredKeys::meetings).value_or(false);
    v.buddy = d.boolean(StoredKeys::buddyEnabled).value_or(true);
    v.sounds = d.boolean(StoredKeys::soundsEnabled).value_or(false);
    v.reminders = d.boolean(StoredKeys::reminders).value_or(false);
    v.hideDuringCalls = hideDuringCalls();
    v.launchAtLogin = services.loginItem && services.loginItem->enabled();
    v.controls = d.boolean(StoredKeys::controlsEnabled).value_or(false);
    v.dock = d.boolean(StoredKeys::dockEnabled).value_or(true);
    v.senseText = d.boolean(StoredKeys::senseText).value_or(false);
    v.senseClips = d.boolean(StoredKeys::senseClips).value_or(false);
    v.accessibility = services.permissions->accessibilityTrusted();
    v.screenCapture = services.permissions->screenCaptureAllowed();
    return v;
}

void AppDelegate::alert(const std::string& message, const std::string& informative)
{
    if (host_.desktop.alert)
        host_.desktop.alert({message, informative});
    else if (host_.log)
        host_.log(message + ": " + informative);
}

// ---- Pause and hide ----

void AppDelegate::togglePause()
{
    paused = !paused;
    // While paused the panels let every click through.
    if (overlay)
        overlay->setPaused(paused);
    services.menu->rebuildMenu();
}

void AppDelegate::toggleHidden()
{
    manuallyHidden = !manuallyHidden;
    updatePresence();
}

// ---- Plain switches ----

void AppDelegate::toggleHideDuringCalls()
{
    flipSetting(host_.defaults, StoredKeys::hideDuringCalls, true);
    // A call going on now hides or shows the troupe under the new rule at once.
    updatePresence();
    services.menu->rebuildMenu();
}

void AppDelegate::toggleMeetings()
{
    // The calendar files are read when a meeting check is due; there is no
    // access to ask for first.
    flipSetting(host_.defaults, StoredKeys::meetings, false);
    services.menu->rebuildMenu();
}

void AppDelegate::toggleSounds()
{
    const bool now = !host_.defaults.boolean(StoredKeys::soundsEnabled).value_or(false);
    host_.defaults.set(StoredKeys::soundsEnabled, now);
    // Switching off also silences a chime in flight.
    services.sounds->setEnabled(now);
    if (now) {
        services.sounds->play(GardenSounds::Cue::bloom);  // what they will hear
        if (services.sounds->hasNoOutput())
            alert("No sound output",
                  "Tuftkins found no sound server (PulseAudio or PipeWire) to play through. Sounds stay on and "
                  "play once there is one.");
    }
    services.menu->rebuildMenu();
}

void AppDelegate::toggleIcons()
{
    const bool now = flipSetting(host_.defaults, StoredKeys::iconsEnabled, false);
    services.icons->setEnabled(now);
    if (now)
        services.icons->refresh();
    services.menu->rebuildMenu();
}

void AppDelegate::toggleBuddy()
{
    const bool wasOn = !flipSetting(host_.defaults, StoredKeys::buddyEnabled, true);
    // Switched off, every session the companion follows ends now rather than
    // leaving its worker at the window.
    if (wasOn)
        control.endAllSessions();
    services.menu->rebuildMenu();
}

void AppDelegate::toggleReminders()
{
    flipSetting(host_.defaults, StoredKeys::reminders, false);
    // The next reminder is a whole interval away, not due at once.
    lastReminder = wallNow();
    services.menu->rebuildMenu();
}

void AppDelegate::toggleEpic()
{
    flipSetting(host_.defaults, StoredKeys::epicEvents, true);
    services.menu->rebuildMenu();
}

void AppDelegate::toggleNurserySide()
{
    const double side = world.nurserySide() > 0 ? -1.0 : 1.0;
    world.setNurserySide(side);
    // A stored side is the user's choice: the desktop icons no longer move it.
    host_.defaults.set(StoredKeys::nurserySide, side);
    services.menu->rebuildMenu();
}

// ---- Switches that need the desktop's permission ----

void AppDelegate::toggleControls()
{
    const bool now = flipSetting(host_.defaults, StoredKeys::controlsEnabled, false);
    // The next environment refresh has no buttons or fields to stand on.
    if (!now)
        services.controls->forget();
    else if (!services.permissions->accessibilityTrusted())
        services.permissions->requestAccessibility();
    services.menu->rebuildMenu();
}

void AppDelegate::toggleDock()
{
    const bool on = host_.defaults.boolean(StoredKeys::dockEnabled).value_or(true);
    const bool trusted = services.permissions->accessibilityTrusted();
    // The menu shows this state unchecked with a hint: choosing it asks for
    // the permission and leaves the setting as it is.
    if (on && !trusted) {
        services.permissions->requestAccessibility();
        return;
    }
    host_.defaults.set(StoredKeys::dockEnabled, !on);
    services.dock->setEnabled(!on);
    if (!on && !trusted)
        services.permissions->requestAccessibility();
    services.menu->rebuildMenu();
}

void AppDelegate::toggleSense(const std::string& which)
{
    const char* key = which == "text" ? StoredKeys::senseText : which == "clips" ? StoredKeys::senseClips : nullptr;
    if (key && flipSetting(host_.defaults, key, false) && !services.permissions->screenCaptureAllowed())
        services.permissions->requestScreenCapture();
    refreshEnvironment();
    services.menu->rebuildMenu();
}

// ---- Starting at login ----

void AppDelegate::toggleLogin()
{
    std::optional<std::string> error = "There is no autostart folder to write to.";
    if (services.loginItem)
        error = services.loginItem->setEnabled(!services.loginItem->enabled());
    if (error)
        alert("Couldn't change Start When I Log In",
              "Tuftkins starts at login through an entry in your autostart folder, which could not be changed.\n\n" +
                  *error);
    services.menu->rebuildMenu();
}

// ---- Weather ----

void AppDelegate::askWeatherCity()
{
    if (!host_.desktop.ask)
        return;
    // Without a network there is no weather service to look the city up.
    if (!weather) {
        alert("No network for the weather",
              "Tuftkins started without a network connection, so there is no weather to look up. Quit and start "
              "Tuftkins again once the computer is online.");
        return;
    }
    const auto place = weather->place();
    const auto typed = host_.desktop.ask({{"Weather where you are",
                                           "Type your city. The Tuftkins get the weather there from Open-Meteo every "
                                           "20 minutes (no account, no location permission)."},
                                          "Use This City",
                                          "Cancel",
                                          "e.g. Portland",
                                          place ? place->name : std::string()});
    if (!typed)
        return;
    // The service lives as long as the delegate, so its answer finds it here.
    weather->setCity(*typed, [this](const std::optional<WeatherService::Place>& found) {
        if (!found && weather && weather->lastError())
            alert("Couldn't reach the weather service",
                  "Check that this computer is online, then choose the city again (" + *weather->lastError() + ").");
        else if (!found)
            alert("Couldn't find that city", "Try just the city's name, like \"Austin\".");
        services.menu->rebuildMenu();
    });
}

void AppDelegate::weatherOff()
{
    if (weather)
        weather->setPlace(std::nullopt);
    services.menu->rebuildMenu();
}

// ---- The Terrarium ----

void AppDelegate::makeTerrarium()
{
    Links& links = *services.links;
    if (!links.screenLinked() || !links.screenHasSecret()) {
        const std::string side = host_.defaults.string(StoredKeys::bridgeSide).value_or("right");
        if (links.createScreenLink(side))
            links.updateDoor();
    }
    // The page shows the Terrarium's code; it is served on the control port.
    openLocalPage("/terrarium");
    services.menu->rebuildMenu();
}

void AppDelegate::toggleTerrariumNames()
{
    const bool names = flipSetting(host_.defaults, StoredKeys::terrariumNames, false);
    Links& links = *services.links;
    const auto seen = links.peerSeen();
    if (links.screenLinked() && links.peerIsTerrarium() && seen && wallNow() - *seen < 90)
        links.sendTerrarium(names);
    services.menu->rebuildMenu();
}
