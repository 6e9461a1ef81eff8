#include "Store/WinFlagRecord.h"

#include "Store/Records.h"
#include "Store/StoredKeys.h"

#include <nlohmann/json.hpp>

#include <algorithm>

std::optional<std::vector<WinFlag>> WinFlagRecord::read(Defaults& defaults,
                                                        const std::function<void(const std::string&)>& log)
{
    return Records::readEntries(defaults, StoredKeys::winFlags, log, "flag(s)",
                                [](const nlohmann::json& j, Records::Entries& entries) {
                                    return entries.elements(j, [](const nlohmann::json& entry) {
                                        WinFlag flag = entry.get<WinFlag>();
                                        // The tint picks one of the flag sprites.
                                        flag.tint = std::clamp<std::int64_t>(flag.tint, 0, WinFlag::tints - 1);
                                        return flag;
                                    });
                                });
}
