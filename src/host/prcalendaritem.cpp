/*
 * Passes the cells to the base record and keeps the all-day number.
 */
#include "prcalendaritem.h"

PRCalendarItem::PRCalendarItem(const QStringList &values, int allDay)
    : PRAbstractItem(values)
    , m_allDay(allDay)
{
}

PRCalendarItem::~PRCalendarItem() = default;
