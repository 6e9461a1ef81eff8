#include "Link/TerrariumNote.h"
#include "Engine/EnumTexts.h"

namespace {
constexpr EnumTexts<TerrariumStatus::State, 3> stateTexts({{TerrariumStatus::State::thinking, "thinking"},
                                                          {TerrariumStatus::State::waiting, "waiting"},
                                                          {TerrariumStatus::State::done, "done"}});
}  // namespace

std::string_view rawValue(TerrariumStatus::State state) { return stateTexts.text(state); }
std::optional<TerrariumStatus::State> parseTerrariumState(std::string_view text) { return stateTexts.parse(text); }
