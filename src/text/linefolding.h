#pragma once

#include <QString>

// Content lines folded as iCalendar and vCard 4.0 ask: at most `limit` octets of UTF-8 a line,
// not counting its line end, each continuation starting with a space; a character's octets stay
// on one line.
namespace LineFolding {

// The text folded into `room`; the text itself, without a copy, when no line is longer.
const QString &folded(const QString &text, QString &room, int limit = 75);

} // namespace LineFolding
