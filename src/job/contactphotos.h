#pragma once

#include "pdexport_global.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

class BackupContents;
class IosContact;
struct MsgSession;

// The contacts' photos as a phone export hands them on: in the phone-data file's media folder
// and to the conversation pages, under every number and address a contact is known by.
class PDEXPORT_EXPORT ContactPhotos
{
public:
    // Each contact with a photo under its own numbers and addresses, and under the
    // conversations' handles that the matching rule gives to it, which the pages look up.
    static QMap<QString, const IosContact *> addresses(const QList<IosContact *> &contacts,
                                                       const QList<MsgSession *> &sessions);
    // The photos as pictures, keyed by every number and address.
    static QMap<QString, QImage> pictures(const BackupContents &contents);
    // Writes each photo Qt reads into mediaDir once; avatars gets every number and address
    // with its path relative to the data file's folder. False when a file cannot be written.
    static bool write(const BackupContents &contents, const QString &mediaDir, const QString &dataFile,
                      QMap<QString, QString> &avatars);
};
