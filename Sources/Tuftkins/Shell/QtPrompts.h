#pragma once
// The menu's own dialogs on the desktop.

#include <optional>
#include <string>

namespace QtPrompts {
// "Weather where you are": a field prefilled with the current city. The text
// as typed when "Use This City" was chosen; none when cancelled or when no
// dialog can be shown (no screen).
std::optional<std::string> askCity(const std::string& current);
}  // namespace QtPrompts
