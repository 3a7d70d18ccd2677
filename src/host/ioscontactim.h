#pragma once

#include "ioscontactproperty.h"

class PDEXPORT_EXPORT IosContactIM : public IosContactProperty
{
public:
    IosContactIM();
    ~IosContactIM() override;

    QString service; // lower case: "aim", "skype", "msn", "googletalk", ...
    QString userName;
};
