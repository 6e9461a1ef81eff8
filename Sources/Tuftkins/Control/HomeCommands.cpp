#include "Control/CommandFamilies.h"

namespace ControlCommands {

ControlReply home(ControlHost&, std::string_view, const ControlQuery&)
{
    return notBuilt();
}

}  // namespace ControlCommands
