#pragma once

#include "pdexport_global.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <bitset>

// Maps the emoji of a text to the pictures of Resource/Emoji_files.
class PDEXPORT_EXPORT EmojiHelper
{
public:
    // Begins every picture item of getInfoLists.
    static const QString IMAGE_MARKER;

    static EmojiHelper *getInstance();
    static void release();

    EmojiHelper(const EmojiHelper &) = default;
    EmojiHelper &operator=(const EmojiHelper &) = default;

    // The text HTML-escaped, each known emoji an <img> element; in table-cell form the text
    // after every picture opens a new cell in `color`.
    QString emojiImageName(const QString &text, QString color, bool inTableCell);
    // False when no position of the text, escaped as emojiImageName escapes it, begins a known
    // emoji: emojiImageName then gives the escaped text alone.
    bool mayHoldEmoji(QStringView text);
    // The text cut into plain pieces and IMAGE_MARKER-prefixed picture paths, in text order.
    QStringList getInfoLists(const QString &text);

private:
    EmojiHelper() = default;

    struct Match {
        int length = 0;
        QString file;
    };

    void fillMap();
    // The longest-first lookup the scans share: units are the code units at a position, with
    // what follows the text (a blank, or a picture already placed) already filled in.
    Match lookup(const ushort units[4]) const;

    QMap<QString, QString> m_lookup;
    // The same keys as m_lookup, packed from their code units, one table per key length.
    QHash<quint64, QString> m_byUnits[4];
    // The code units some key of m_byUnits begins with: any other position matches nothing.
    std::bitset<0x10000> m_firstUnits;
    // Whether a character of the HTML entities escaping puts in the text begins a key.
    bool m_entityStarts = false;

    // Made whole before it is shared, then only read, so pages written side by side share it.
    static std::atomic<EmojiHelper *> m_pSolo;
};
