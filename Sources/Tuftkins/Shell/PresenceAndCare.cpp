// The morning card and the daily moments: a postcard about yesterday in the
// home's mailbox once a day, and a creature's morning and evening line once a
// day each, followed by a pointer to the journal or the scrapbook.

#include "Shell/AppDelegate.h"

#include "Clocks.h"
#include "Defaults.h"
#include "Store/StoredKeys.h"

#include <vector>

namespace {

// How the evening line names the day's pressed flower.
std::optional<std::string> pressedFlowerName(MossSprout::Kind kind)
{
    switch (kind) {
    case MossSprout::Kind::daisy:
        return "daisy";
    case MossSprout::Kind::dandelion:
        return "dandelion";
    case MossSprout::Kind::mushroom:
        return "mushroom";
    case MossSprout::Kind::berries:
        return "berry sprig";
    case MossSprout::Kind::friendBloom:
        break;
    }
    return std::nullopt;
}

}  // namespace

bool AppDelegate::postMorningCard(bool force)
{
    const std::string today = todayKey();
    if (!force) {
        if (localHour() < 5)
            return false;
        if (host_.defaults.string(StoredKeys::morningCardDay) == today)
            return false;
    }
    // Without a porch there is no mailbox; the day stays open for a later try.
    if (!world.homePorch())
        return false;
    // The day counts as done even when there is nothing to tell: the card is
    // not looked for again every second of the day.
    if (!force)
        host_.defaults.set(StoredKeys::morningCardDay, today);
    const auto line = services.dayLog->yesterdayCard();
    if (!line)
        return false;
    Postcard card;
    card.project = "Yesterday";
    card.text = *line;
    card.at = wallNow();
    world.post(std::move(card));
    saveMoss();
    return true;
}

void AppDelegate::dailyMoments()
{
    if (!world.userActive || presence.hidden)
        return;
    std::vector<const Creature*> candidates;
    for (const auto& c : world.creatures)
        if (c->isGrounded() && !c->job)
            candidates.push_back(c.get());
    if (candidates.empty())
        return;
    const Creature& chosen = *candidates[static_cast<std::size_t>(draw() % candidates.size())];
    const auto found = species.find(chosen.species.id);
    if (found == species.end())
        return;
    const SpeciesInfo& info = found->second.info;

    const std::string today = todayKey();
    const std::int64_t hour = localHour();
    std::string moment;
    // The day is marked before the companion answers, so a slow or failed
    // answer does not bring the moment back.
    if (lastMorning != today && hour >= 5 && hour <= 11) {
        moment = "morning";
        lastMorning = today;
        host_.defaults.set(StoredKeys::lastMorning, today);
    } else if (lastEvening != today && hour >= 18) {
        moment = "evening";
        lastEvening = today;
        host_.defaults.set(StoredKeys::lastEvening, today);
    } else {
        return;
    }

    const Bond bond = services.bonds->bond(info.id);
    companion->moment(moment, info, bond, dayStats(),
                      [this, id = chosen.id, moment](const std::string& text) {
                          world.receive(Signal::wave);
                          if (!world.creature(id))
                              return;
                          if (!overlay)
                              return;
                          overlay->showBubble(text, id, 8);
                          if (moment == "evening") {
                              const auto kind = Scrapbook::pressed((*services.dayLog)[wallNow()]);
                              if (const auto name = kind ? pressedFlowerName(*kind) : std::nullopt)
                                  later(9, [this, id, line = "Pressed a " + *name + " into today's scrapbook page."] {
                                      if (world.creature(id))
                                          overlay->showBubble(line, id, 7);
                                  });
                          } else if (const auto yesterday = services.dayLog->yesterdayLine()) {
                              later(9, [this, id, line = *yesterday + " The journal's in the menu."] {
                                  if (world.creature(id))
                                      overlay->showBubble(line, id, 10);
                              });
                          }
                      });
}
