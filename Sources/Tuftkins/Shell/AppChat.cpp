// The application's side of the chat with a creature: which creature a chat
// command is about, the chat page and its state document, handing messages
// to the companion and what its answers do.

#include "Clocks.h"
#include "Defaults.h"
#include "QtImage.h"
#include "Shell/AppDelegate.h"
#include "Shell/ChatPage.h"
#include "Shell/FrameRules.h"
#include "Wire/ControlJson.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cmath>
#include <set>

namespace {

std::string chatLowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string chatQuoted(std::string_view text) { return ControlJson::quoted(text); }

std::string chatPngDataURL(const Image& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isEmpty() || !toQImage(image).save(&buffer, "PNG"))
        return {};
    return "data:image/png;base64," + bytes.toBase64().toStdString();
}

}  // namespace

Creature* AppDelegate::chatTarget(const std::optional<std::string>& name)
{
    const std::string wanted = chatLowered(name.value_or(""));
    for (const auto& c : world.creatures)
        if (c->species.id == wanted)
            return c.get();
    if (wanted.empty() && !world.creatures.empty())
        return world.creatures.front().get();
    return nullptr;
}

std::string AppDelegate::chatState(const std::optional<std::string>& name)
{
    const Creature* target = chatTarget(name);
    const std::string speciesID = target ? target->species.id : std::string();
    std::string out = "{\"ai\":";
    out += companion->hasKey() ? "true" : "false";
    out += ",\"problem\":" + chatQuoted(companion->lastProblem().value_or(""));
    out += ",\"me\":" + chatQuoted(companion->userName().value_or(""));
    out += ",\"target\":" + chatQuoted(speciesID);
    out += ",\"tuftkins\":[";
    bool first = true;
    for (const auto& c : world.creatures) {
        const SpeciesInfo& s = c->species;
        const std::string doing = c->job ? "gardening" : c->isAsleep() ? "napping" : "around";
        out += first ? "{" : ",{";
        first = false;
        out += "\"id\":" + chatQuoted(s.id) + ",\"name\":" + chatQuoted(s.name) +
               ",\"nick\":" + chatQuoted(companion->nickname(s.id).value_or("")) +
               ",\"bond\":" + chatQuoted(services.bonds->bond(s.id).name()) + ",\"element\":" + chatQuoted(s.element) +
               ",\"family\":" + chatQuoted(s.family) +
               ",\"familyName\":" + chatQuoted(std::string(familyName(s.family))) + ",\"doing\":" + chatQuoted(doing) + "}";
    }
    out += "],\"history\":[";
    if (target) {
        first = true;
        for (const auto& m : companion->history(speciesID)) {
            out += first ? "{" : ",{";
            first = false;
            out += "\"role\":" + chatQuoted(m.role) + ",\"text\":" + chatQuoted(m.text) + "}";
        }
    }
    const CompanionText::Day day = dayStats();
    out += "],\"day\":{\"focus\":" + std::to_string(day.focusMinutes) + ",\"streak\":" + std::to_string(day.streak) +
           ",\"plants\":" + std::to_string(day.plantsToday) + ",\"seeds\":" + std::to_string(day.seedsFound) +
           ",\"seedsTotal\":" + std::to_string(day.seedsTotal) + ",\"claude\":" + std::to_string(day.claudeToday) +
           "}";
    // The page waits for an answer by this counter; and tells the user when
    // the key cannot outlive this run.
    out += ",\"answers\":" + std::to_string(target ? companion->answers(speciesID) : 0);
    out += ",\"keyNote\":" + chatQuoted(companion->keyNote().value_or(""));
    // Where the key is kept when the user chose a file over this run only.
    const auto keyFile = companion->keyFile();
    out += ",\"keyFile\":" + chatQuoted(keyFile ? keyFile->string() : std::string());
    out += "}";
    return out;
}

void AppDelegate::sendChat(const std::string& text, const Creature& to)
{
    const auto found = species.find(to.species.id);
    if (found == species.end())
        return;
    const SpeciesInfo info = found->second.info;
    const Bond bond = services.bonds->bond(info.id);
    world.receive(Signal::wave);
    companion->reply(text, info, bond, dayStats(),
                     [this, id = info.id](const std::string& answer, const std::optional<std::string>& action) {
                         const Creature* speaker = chatTarget(id);
                         if (speaker && speaker->species.id == id) {
                             const std::string bubble = ControlWire::firstCharacters(answer, 118) == answer
                                                            ? answer
                                                            : ControlWire::firstCharacters(answer, 118) + "\u2026";
                             if (overlay)
                                 overlay->showBubble(bubble, speaker->id, 7);
                             if (action)
                                 perform(*action, speaker->id);
                         }
                         services.bonds->addPet(id);
                         schedule(60);
                     });
}

void AppDelegate::perform(const std::string& action, std::int64_t creatureID)
{
    if (action == "focus") {
        // The reply promised a 25-minute session.
        startFocus(25);
        services.menu->rebuildMenu();
    } else if (action == "garden") {
        // The creature that spoke takes up the hobby where it can; otherwise
        // the free creature nearest the pointer does.
        Creature* speaker = world.creature(creatureID);
        if (!speaker || !world.startHobby(*speaker, std::nullopt, std::nullopt))
            world.startHobbyNearCursor(std::nullopt, std::nullopt, std::nullopt);
    } else if (action == "dance") {
        world.receive(Signal::dance);
    } else if (action == "wave") {
        world.receive(Signal::wave);
    } else if (action == "hide") {
        // As if hidden by hand: the troupe goes now, and the menu says so.
        manuallyHidden = true;
        updatePresence();
        services.menu->rebuildMenu();
    } else if (action == "nap") {
        world.receive(Signal::sleep);
    } else if (action == "wish") {
        wishOnAStar();
    } else if (action == "water") {
        // Every worker tends its own garden.
        for (const Creature* worker : world.workers())
            world.helpGarden(worker->id);
    }
    schedule(60);
}

std::string AppDelegate::chatPage()
{
    // One member per creature out, as the page looks sprites up by species.
    std::string pics = "{";
    bool first = true;
    std::map<std::string, std::string> made;
    for (const auto& c : world.creatures) {
        const auto found = species.find(c->species.id);
        if (found == species.end() || found->second.frames.empty() || !found->second.frames.front())
            continue;
        auto url = made.find(c->species.id);
        if (url == made.end())
            url = made.emplace(c->species.id, chatPngDataURL(*found->second.frames.front())).first;
        if (url->second.empty())
            continue;
        pics += (first ? "" : ",") + chatQuoted(c->species.id) + ":" + chatQuoted(url->second);
        first = false;
    }
    pics += "}";
    // Inside a script element "</", "<!--" and "<script" change how the
    // page is read: no "<" is written as itself (a JSON string may say it as
    // "\u003c").
    std::string safe;
    for (const char c : pics)
        safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
    return ChatPage::html(safe);
}
