#include "Control/CommandFamilies.h"

namespace ControlCommands {

ControlReply garden(ControlHost&, std::string_view, const ControlQuery&)
{
    return notBuilt();
}

}  // namespace ControlCommands
