#pragma once
// The stored window flags ("winFlags.v1"): a JSON array of flags, read flag by
// flag so that one flag that no longer reads loses only itself.

#include "Garden/Garden.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Defaults;

namespace WinFlagRecord {

// Nothing when absent. A tint outside the flag sprites' range is brought into
// it. A value that is not an array reads as nothing, and a flag that does not
// read is skipped; either way the stored value is kept
// under "winFlags.v1.bad" before the next save can overwrite it, and one line
// is logged.
std::optional<std::vector<WinFlag>> read(Defaults& defaults, const std::function<void(const std::string&)>& log);

}  // namespace WinFlagRecord
