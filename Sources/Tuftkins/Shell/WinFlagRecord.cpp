#include "Shell/WinFlagRecord.h"

#include "Shell/Records.h"

#include <nlohmann/json.hpp>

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
            flags.push_back(entry.get<WinFlag>());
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
