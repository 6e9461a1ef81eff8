#pragma once
// The "status" document of the control interface: the whole troupe and the
// state of the world's features, as one compact JSON object.

#include "Control/ControlHost.h"

#include <string>

class World;

std::string statusDocument(const World& world, const HostStatus& host);
