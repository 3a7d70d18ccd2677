#include "linefolding.h"

namespace {

bool endsLine(char16_t u)
{
    return u == u'\r' || u == u'\n';
}

// The UTF-8 octets of the character at `at`; `units` is set to its UTF-16 units.
int octetsAt(const char16_t *at, const char16_t *end, int &units)
{
    const char16_t u = *at;
    units = 1;
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (QChar::isHighSurrogate(u) && at + 1 < end && QChar::isLowSurrogate(at[1])) {
        units = 2;
        return 4;
    }
    return 3;
}

bool needsFolding(const char16_t *units, const char16_t *end, int limit)
{
    // No unit takes more than three octets, so a line this short fits whatever it holds.
    const qsizetype surelyFits = limit / 3;
    const char16_t *line = units;
    while (line < end) {
        const char16_t *lineEnd = line;
        while (lineEnd < end && !endsLine(*lineEnd))
            ++lineEnd;
        if (lineEnd - line > surelyFits) {
            // An ASCII run takes one octet a unit and needs no counting of its own.
            const char16_t *at = line;
            while (at < lineEnd && *at < 0x80 && at - line <= limit)
                ++at;
            if (at - line > limit)
                return true;
            int length = int(at - line);
            while (at < lineEnd) {
                int step = 1;
                length += octetsAt(at, lineEnd, step);
                if (length > limit)
                    return true;
                at += step;
            }
        }
        line = lineEnd + 1;
    }
    return false;
}

} // namespace

const QString &LineFolding::folded(const QString &text, QString &room, int limit)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = units + text.size();
    if (!needsFolding(units, end, limit))
        return text;
    room.resize(0);
    room.reserve(text.size() + text.size() / 20 + 8);
    const auto put = [&room](const char16_t *from, const char16_t *to) {
        room.append(reinterpret_cast<const QChar *>(from), int(to - from));
    };
    int length = 0;
    // Runs between folds are copied whole; only where a line grows too long is a fold put.
    const char16_t *run = units;
    for (const char16_t *at = units; at < end;) {
        if (endsLine(*at)) {
            ++at;
            length = 0;
            continue;
        }
        int step = 1;
        const int size = octetsAt(at, end, step);
        if (length + size > limit) {
            put(run, at);
            room += QLatin1String("\r\n ");
            run = at;
            length = 1;
        }
        length += size;
        at += step;
    }
    put(run, end);
    return room;
}
