#pragma once
// The hover text of a worker: one line about its job. It reads the job
// model, which the picture painters do not link against, so it is built here
// beside the overlay that shows it.

#include "Work/Work.h"

#include <string>

namespace PropArt {

// A coding-agent session: what the agent does, how much is done and how it
// goes. A hobby: each plant of the window box, the harvest once done, or the
// dozing line. Computed anew on each call.
std::string describe(const Job& job, bool dozing);

}  // namespace PropArt
