#include "Control/CommandFamilies.h"

#include "Control/ControlHost.h"
#include "Wire/ControlJson.h"

namespace ControlCommands {

ControlReply animatedSuccess(ControlHost& host)
{
    host.schedule(60);
    return {200, R"({"ok":true})"};
}

ControlReply failure(int status, std::string_view message) { return {status, ControlJson::okError(message)}; }

ControlReply notBuilt() { return failure(501, "not available yet"); }

}  // namespace ControlCommands
