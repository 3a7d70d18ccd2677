/*
 * Destroys a contact together with all the properties its seven vectors point to.
 */
#include "ioscontact.h"

#include <QtAlgorithms>

IosContact::IosContact() = default;

IosContact::~IosContact()
{
    qDeleteAll(phones);
    qDeleteAll(emails);
    qDeleteAll(addresses);
    qDeleteAll(dates);
    qDeleteAll(ims);
    qDeleteAll(urls);
    qDeleteAll(relatedNames);
}
