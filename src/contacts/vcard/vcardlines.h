#pragma once

#include "text/textappender.h"

// A property row's lines are built in one string by the text layer's appender; its values are
// written in the vCard dialects (Dialects::vcardText and its kin).
using VCardLines = TextAppender;
