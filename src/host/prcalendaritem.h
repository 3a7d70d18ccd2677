/*
 * Adds an all-day number to a record; it is stored apart from the cells and defaults to 0.
 */
#pragma once

#include "prabstractitem.h"

class PDEXPORT_EXPORT PRCalendarItem : public PRAbstractItem
{
public:
    explicit PRCalendarItem(const QStringList &values = QStringList(), int allDay = 0);
    ~PRCalendarItem() override;

    int getAllDay() const { return m_allDay; }
    void setAllDay(int allDay) { m_allDay = allDay; }

private:
    int m_allDay;
};
