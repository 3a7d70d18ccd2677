#pragma once

#include "host/ioscontact.h"

#include <QList>

#include <vector>

namespace ContactGroups {

// A contact's group ids in ascending order: the set's own order changes from run to run, and
// every writer must list the groups the same way each time.
QList<qint64> sortedIds(const IosContact &contact);
// The same ids into `ids`, whose storage is kept from one contact to the next.
void sortedIds(const IosContact &contact, std::vector<qint64> &ids);

} // namespace ContactGroups
