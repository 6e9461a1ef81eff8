#pragma once
// The command families the dispatcher hands a path to once its table names
// the family. Each family lives in a file of its own so the features it
// starts can grow without touching the dispatcher.

#include "Control/ControlWire.h"

#include <string_view>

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

// The reply forms every family shares.
// 200 {"ok":true}, with the frame timer at full rate so the start is seen.
ControlReply animatedSuccess(ControlHost& host);
// {"ok":false,"error":message} with the status.
ControlReply failure(int status, std::string_view message);
// 501 for a command whose feature is not built.
ControlReply notBuilt();

}  // namespace ControlCommands
