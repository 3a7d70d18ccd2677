#pragma once

#include "pdexport_global.h"

// Format codes shared by every entry class; the numbers are part of the host's interface.
// A fixed underlying type, so any number a host passes in is a valid (if unhandled) code.
enum DATA_FT : int {
    FT_CSV = 1,
    FT_VCARD = 2,
    FT_HTML = 3,
    FT_TXT = 4,
    FT_CSV_HOTMAIL = 5,
    FT_CSV_OUTLOOK = 6,
    FT_CSV_AOL = 7,
    FT_VCARD_YAHOO = 8,
    FT_VCARD_GMAIL = 9,
    FT_ICS = 10
};

// Called by writers and translators; returning true asks the running export to stop.
typedef bool (*ProgressCallback)(void *context, int total, int current);
