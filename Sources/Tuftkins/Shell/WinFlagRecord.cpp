#include "Shell/WinFlagRecord.h"

#include "Shell/Records.h"

#include <nlohmann/json.hpp>

#include <algorithm>

std::optional<std::vector<WinFlag>> WinFlagRecord::read(Defaults& defaults,
                                                        const std::function<void(const std::string&)>& log)
{
    const nlohmann::json* raw = defaults.find(key);
    if (!raw)
        return std::nullopt;
    if (!raw->is_array()) {
        Records::keepUnreadable(defaults, key, *raw, log);
        return std::nullopt;
    }
    std::vector<WinFlag> flags;
    std::size_t skipped = 0;
    for (const nlohmann::json& entry : *raw) {
        try {
            WinFlag flag = entry.get<WinFlag>();
            // The tint picks one of the flag sprites.
            flag.tint = std::clamp<std::int64_t>(flag.tint, 0, WinFlag::tints - 1);
            flags.push_back(flag);
        } catch (const nlohmann::json::exception&) {
            ++skipped;
        }
    }
    if (skipped > 0) {
        Records::keepUnreadable(defaults, key, *raw, nullptr);
        if (log)
            log(std::string("Tuftkins: stored ") + key + " had " + std::to_string(skipped) +
                " unreadable flag(s); skipped them and kept the stored value as " + key + ".bad");
    }
    return flags;
}
