#include "Link/TerrariumNote.h"

std::string_view rawValue(TerrariumStatus::State state)
{
    switch (state) {
    case TerrariumStatus::State::thinking: return "thinking";
    case TerrariumStatus::State::waiting: return "waiting";
    case TerrariumStatus::State::done: return "done";
    }
    return "thinking";
}

std::optional<TerrariumStatus::State> parseTerrariumState(std::string_view text)
{
    for (auto state : {TerrariumStatus::State::thinking, TerrariumStatus::State::waiting, TerrariumStatus::State::done})
        if (rawValue(state) == text)
            return state;
    return std::nullopt;
}
