/*
 * Hands the category to the base property; destruction needs nothing beyond the members' own.
 */
#include "ioscontactsimpleproperty.h"

IosContactSimpleProperty::IosContactSimpleProperty(ContactPropertyCategory category)
    : IosContactProperty(category)
{
}

IosContactSimpleProperty::~IosContactSimpleProperty() = default;
