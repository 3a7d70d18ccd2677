/*
 * Builds address properties, passing the address category to the base class.
 */
#include "ioscontactaddress.h"

IosContactAddress::IosContactAddress()
    : IosContactProperty(CategoryAddress)
{
}

IosContactAddress::~IosContactAddress() = default;
