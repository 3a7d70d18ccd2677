#pragma once

#include "host/ioscontact.h"

#include <QMap>
#include <QString>

// Everything a property function may draw on while one card is built: the contact, the group
// map, and the item groups the card has opened so far.
struct VCardCard {
    const IosContact &contact;
    const QMap<QString, qint64> &groups;
    // The number of the card's last "itemN." group; every card starts again at 0.
    int items = 0;
};
