/*
 * Both forms copy the contact's set of group ids and sort the copy, so the contact itself stays
 * unchanged.
 */
#include "contactgroups.h"

#include <algorithm>

namespace ContactGroups {

QList<qint64> sortedIds(const IosContact &contact)
{
    QList<qint64> ids = contact.groupIds.values();
    std::sort(ids.begin(), ids.end());
    return ids;
}

void sortedIds(const IosContact &contact, std::vector<qint64> &ids)
{
    ids.assign(contact.groupIds.cbegin(), contact.groupIds.cend());
    std::sort(ids.begin(), ids.end());
}

} // namespace ContactGroups
