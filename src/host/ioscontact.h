/*
 * Gathers a person's names, work details, dates, notes, photo and group ids as public fields, with
 * the labelled properties in vectors of pointers. Code that fills a contact hands over each
 * property it adds.
 */
#pragma once

#include "ioscontactaddress.h"
#include "ioscontactdate.h"
#include "ioscontactim.h"
#include "ioscontactsimpleproperty.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVector>

// One person of the phone's address book. The vectors own the properties they point to.
class PDEXPORT_EXPORT IosContact
{
public:
    IosContact();
    ~IosContact();
    // A copy would hold the same pointers, and both destructors would delete them.
    IosContact(const IosContact &) = delete;
    IosContact &operator=(const IosContact &) = delete;

    qint64 id = 0;
    QString prefix;
    QString firstName;
    QString firstNameYomi;
    QString middleName;
    QString middleNameYomi;
    QString lastName;
    QString lastNameYomi;
    QString suffix;
    QString nickName;
    QString company;
    QString department;
    QString jobTitle;
    QDateTime birthday;
    QString notes;
    QByteArray photo;
    QSet<qint64> groupIds;
    // Entries must come from new and appear only once across the vectors.
    QVector<IosContactSimpleProperty *> phones;
    QVector<IosContactSimpleProperty *> emails;
    QVector<IosContactAddress *> addresses;
    QVector<IosContactDate *> dates;
    QVector<IosContactIM *> ims;
    QVector<IosContactSimpleProperty *> urls;
    QVector<IosContactSimpleProperty *> relatedNames;
};
