#include "contactphotos.h"

#include "backup/backupcontents.h"
#include "backup/contactmatcher.h"
#include "host/ioscontact.h"
#include "host/msgsession.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

// Each contact with a photo under every number and address it is known by: its own, and the
// conversations' handles that the matching rule gives to it, which the pages look pictures up by.
QMap<QString, const IosContact *> ContactPhotos::addresses(const QList<IosContact *> &contacts,
                                                 const QList<MsgSession *> &sessions)
{
    QMap<QString, const IosContact *> owners;
    ContactMatcher matcher;
    for (int i = 0; i < contacts.size(); ++i) {
        const IosContact *contact = contacts.at(i);
        if (contact->photo.isEmpty())
            continue;
        for (const auto *list : {&contact->phones, &contact->emails}) {
            for (const IosContactSimpleProperty *property : *list) {
                if (property->value.isEmpty())
                    continue;
                if (!owners.contains(property->value))
                    owners.insert(property->value, contact);
                matcher.addAddress(property->value, QString::number(i));
            }
        }
    }
    for (const MsgSession *session : sessions) {
        for (const MsgHandle *handle : session->handles) {
            if (!handle || handle->address.isEmpty() || owners.contains(handle->address))
                continue;
            bool found = false;
            const int index = matcher.nameFor(handle->address).toInt(&found);
            if (found)
                owners.insert(handle->address, contacts.at(index));
        }
    }
    return owners;
}

// The contact photos as the conversation pages take them, keyed by every number and address.
QMap<QString, QImage> ContactPhotos::pictures(const BackupContents &contents)
{
    QMap<QString, QImage> avatars;
    QHash<const IosContact *, QImage> pictures;
    const QMap<QString, const IosContact *> owners = addresses(contents.contacts, contents.sessions);
    for (auto it = owners.constBegin(); it != owners.constEnd(); ++it) {
        if (!pictures.contains(it.value()))
            pictures.insert(it.value(), QImage::fromData(it.value()->photo));
        const QImage &picture = pictures.value(it.value());
        if (!picture.isNull())
            avatars.insert(it.key(), picture);
    }
    return avatars;
}

// Writes each contact's photo into the media folder once, keyed by every number and address
// of the contact; only pictures Qt reads, since the loader opens each one. The paths are
// relative to the data file's folder.
bool ContactPhotos::write(const BackupContents &contents, const QString &mediaDir, const QString &dataFile,
                          QMap<QString, QString> &avatars)
{
    const QDir base = QFileInfo(dataFile).absoluteDir();
    QHash<const IosContact *, QString> written;
    bool madeFolder = false;
    const QMap<QString, const IosContact *> owners = addresses(contents.contacts, contents.sessions);
    for (auto it = owners.constBegin(); it != owners.constEnd(); ++it) {
        const IosContact *contact = it.value();
        if (!written.contains(contact)) {
            QBuffer buffer;
            buffer.setData(contact->photo);
            QImageReader reader(&buffer);
            QString relative;
            if (reader.canRead()) {
                if (!madeFolder && !QDir().mkpath(mediaDir))
                    return false;
                madeFolder = true;
                const QString path = QDir(mediaDir).filePath(
                    QStringLiteral("contact-%1.%2").arg(contact->id).arg(QString::fromLatin1(reader.format())));
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(contact->photo) != contact->photo.size())
                    return false;
                relative = base.relativeFilePath(path);
            }
            written.insert(contact, relative);
        }
        const QString &relative = written.value(contact);
        if (!relative.isEmpty())
            avatars.insert(it.key(), relative);
    }
    return true;
}

