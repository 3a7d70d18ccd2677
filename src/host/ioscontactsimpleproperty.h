/*
 * Adds one plain text value to the labelled base property, with no check on it.
 */
#pragma once

#include "ioscontactproperty.h"

class PDEXPORT_EXPORT IosContactSimpleProperty : public IosContactProperty
{
public:
    explicit IosContactSimpleProperty(ContactPropertyCategory category);
    ~IosContactSimpleProperty() override;

    QString value;
};
