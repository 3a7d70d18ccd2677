#pragma once

#include "pdexport_global.h"

#include "host/ioscontact.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

class PRAbstractItem;
class PRData;
class PRWhatsappChat;
struct MsgSession;
class QIODevice;

// Writes groups and contacts as a phone-data file, in the schema the loader reads, so an
// export followed by an import can be compared member by member. Empty members are left out.
// The bytes are those of Qt's indented JSON document; write() streams them as they are made.
class PDEXPORT_EXPORT PhoneDataWriter
{
public:
    static QJsonObject contactToJson(const IosContact &contact);
    static QByteArray write(const QMap<QString, qint64> &groups,
                            const QList<IosContact *> &contacts);
    // False when the device takes fewer bytes than it was given.
    static bool write(QIODevice &device, const QMap<QString, qint64> &groups,
                      const QList<IosContact *> &contacts);

    // Plain, calendar, bookmark, chat and note records, in the schema the loader reads.
    static QJsonObject recordToJson(const PRAbstractItem &record);
    // A chat's messages as the JSON member "messages": [...], written as text.
    static QByteArray chatMessagesText(const PRWhatsappChat &chat);
    // One conversation as one JSON text, in the schema the loader reads.
    static QByteArray sessionLine(const MsgSession &session);
    // text as a JSON string, quotes and escapes included.
    static void appendJsonString(QByteArray &out, const QString &text);
    // A whole phone written a contact or a record a line, so a large phone is never held a
    // second time as one JSON document. Avatars map an address to a picture path.
    static bool write(QIODevice &device, const QMap<QString, qint64> &groups,
                      const QList<IosContact *> &contacts, const QMap<QString, QString> &avatars,
                      const QMap<QString, PRData *> &recordSets,
                      const QList<MsgSession *> &sessions = QList<MsgSession *>());
};
