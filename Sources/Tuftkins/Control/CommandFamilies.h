#pragma once
// The command families the dispatcher hands a path to once its table names
// the family. Each family lives in a file of its own so the features it
// starts can grow without touching the dispatcher.

#include "Wire/ControlWire.h"

#include <string>
#include <string_view>
#include <utility>

class ControlHost;

namespace ControlCommands {

// Spectacles, the demo, seasons, night, weather, compact mode, the kite and wildlife.
ControlReply sky(ControlHost& host, std::string_view path, const ControlQuery& query);
// Moss, sprouts, friend seeds, picnics, blankets and stretches.
ControlReply garden(ControlHost& host, std::string_view path, const ControlQuery& query);
// The hanging home, its porch, pantry, patch, mail and lanterns.
ControlReply home(ControlHost& host, std::string_view path, const ControlQuery& query);
// The grove, its village and the troupe.
ControlReply grove(ControlHost& host, std::string_view path, const ControlQuery& query);
// Stairs, rails, boosts, chests, expeditions, the ferry and screen links.
ControlReply adventure(ControlHost& host, std::string_view path, const ControlQuery& query);
// The focus timer, hiding the troupe and the focus garden.
ControlReply focus(ControlHost& host, std::string_view path, const ControlQuery& query);

// The chat page's commands: state, send, key, nick, me and forget; and the
// phone link's "phone/pair" and "phone/send".
ControlReply chat(ControlHost& host, std::string_view path, const ControlQuery& query);
// The keepsakes made on request: the village snapshot, the GIF of a screen
// recording, the tree card, the forest and monthly posters, the village web
// page, and the time-lapse movie or a tree's GIF.
ControlReply keepsake(ControlHost& host, std::string_view path, const ControlQuery& query);

// The year and month a "wrapped" request names ("2025-3"; pieces that are
// not numbers are dropped), else those of today at `now`.
std::pair<int, int> monthAsked(const std::string& text, double now);

// The reply forms every family shares.
// 200 {"ok":true}, with the frame timer at full rate so the start is seen.
ControlReply animatedSuccess(ControlHost& host);
// {"ok":false,"error":message} with the status.
ControlReply failure(int status, std::string_view message);
// 501 for a command whose feature is not built.
ControlReply notBuilt();

}  // namespace ControlCommands
