/*
 * Builds messenger properties, passing the instant-message category to the base class.
 */
#include "ioscontactim.h"

IosContactIM::IosContactIM()
    : IosContactProperty(CategoryInstantMessage)
{
}

IosContactIM::~IosContactIM() = default;
