#pragma once

#include "ioscontactproperty.h"

class PDEXPORT_EXPORT IosContactAddress : public IosContactProperty
{
public:
    IosContactAddress();
    ~IosContactAddress() override;

    QString country;
    QString countryCode; // kept by the phone; no export reads it
    QString state;
    QString city;
    QString street;
    QString postalCode;
};
