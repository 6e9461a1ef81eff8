#include "Control/CommandFamilies.h"

namespace ControlCommands {

ControlReply sky(ControlHost&, std::string_view, const ControlQuery&)
{
    return notBuilt();
}

}  // namespace ControlCommands
