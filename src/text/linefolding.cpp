#include "linefolding.h"

namespace {

bool endsLine(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The UTF-8 octets of the character at i; `units` is set to its UTF-16 units.
int octetsAt(const QString &text, int i, int &units)
{
    const char16_t u = text.at(i).unicode();
    units = 1;
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        units = 2;
        return 4;
    }
    return 3;
}

bool needsFolding(const QString &text, int limit)
{
    int length = 0;
    for (int i = 0, units = 1; i < text.size(); i += units) {
        if (endsLine(text.at(i))) {
            units = 1;
            length = 0;
            continue;
        }
        length += octetsAt(text, i, units);
        if (length > limit)
            return true;
    }
    return false;
}

} // namespace

const QString &LineFolding::folded(const QString &text, QString &room, int limit)
{
    if (!needsFolding(text, limit))
        return text;
    room.resize(0);
    room.reserve(text.size() + text.size() / 20 + 8);
    int length = 0;
    for (int i = 0, units = 1; i < text.size(); i += units) {
        const QChar c = text.at(i);
        if (endsLine(c)) {
            units = 1;
            room += c;
            length = 0;
            continue;
        }
        const int size = octetsAt(text, i, units);
        if (length + size > limit) {
            room += QLatin1String("\r\n ");
            length = 1;
        }
        room.append(text.constData() + i, units);
        length += size;
    }
    return room;
}
