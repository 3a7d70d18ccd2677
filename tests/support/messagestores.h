#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The message, chat and note databases of a phone as tests build them: the tables and columns
// the readers select, with the real names and types, and the stored forms of bodies.
namespace MessageStores {

extern const QStringList kSms;             // iOS 16 and later: edits, emoji reactions
extern const QStringList kSmsIos10;        // no archived bodies, reactions or edits yet
extern const QStringList kWhatsapp;
extern const QStringList kWhatsappContacts;
extern const QStringList kNotes;           // iOS 15 and later: ZCREATIONDATE3
extern const QStringList kNotesIos13;      // ZCREATIONDATE1
extern const QStringList kLegacyNotes;

// A chat store as current versions keep it: every message's own push name column holds a small
// record (Base64 text, one the raw bytes) rather than a name; the people are named by the phone's
// address book (Ann Lee at +447700900123, see the readers' test), the chats' partner names, the
// push names table, ContactsV2 (whatsappSenderBook) or by nothing but their number.
QStringList whatsappSenderRows();
extern const QStringList kWhatsappSenderBook;
// The records as stored: each one's bytes, as the Base64 text is stored or the raw bytes.
QList<QByteArray> whatsappSenderRecords();

// An archived attributed string holding text, as the message store keeps a body.
QByteArray archivedBody(const QByteArray &utf8);
// A note body: the document, its note with the text (and an unknown run), gzip'd; each
// attachment an attribute run naming its identifier and type.
QByteArray noteBody(const QString &text, const QList<QPair<QString, QString>> &attachments = {});
QByteArray gzip(const QByteArray &bytes);
// An edited message's summary: versions of part 0, each a date and an archived body; no
// versions at all for an unsent message.
QByteArray editSummary(const QStringList &versions);

} // namespace MessageStores
