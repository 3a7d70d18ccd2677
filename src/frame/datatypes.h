#pragma once

// The format codes and the progress callback belong to every floor; this is where hosts have
// always included them from.
#include "host/datatypes.h"
