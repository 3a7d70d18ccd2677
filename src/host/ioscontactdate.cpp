/*
 * Builds date properties, passing the date category to the base class.
 */
#include "ioscontactdate.h"

IosContactDate::IosContactDate()
    : IosContactProperty(CategoryDate)
{
}

IosContactDate::~IosContactDate() = default;
