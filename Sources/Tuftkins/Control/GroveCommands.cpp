#include "Control/CommandFamilies.h"

namespace ControlCommands {

ControlReply grove(ControlHost&, std::string_view, const ControlQuery&)
{
    return notBuilt();
}

}  // namespace ControlCommands
