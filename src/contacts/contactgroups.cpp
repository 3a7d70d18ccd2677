#include "contactgroups.h"

#include <algorithm>

namespace ContactGroups {

QList<qint64> sortedIds(const IosContact &contact)
{
    QList<qint64> ids = contact.groupIds.values();
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace ContactGroups
