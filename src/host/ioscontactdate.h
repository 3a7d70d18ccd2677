/*
 * Adds a date value to the common contact property.
 */
#pragma once

#include "ioscontactproperty.h"

#include <QDateTime>

class PDEXPORT_EXPORT IosContactDate : public IosContactProperty
{
public:
    IosContactDate();
    ~IosContactDate() override;

    QDateTime date;
};
