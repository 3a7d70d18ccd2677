/*
 * Checks that a phone JSON file is loaded into PhoneData with the right values, or refused with
 * one line that names the file and the place of the problem. Three tests read the same
 * every-member.json fixture and compare contacts, sessions and record sets member by member, and
 * another writes its contacts back and compares the JSON. Table-driven tests write small files to
 * a temporary folder to pin the error texts. The rest cover which files take the in-place fast
 * path, which fall back to Qt's parser, and how progress is reported. Expected values are tied to
 * the fixture, so the two must be changed together.
 */
#include "job/phonedataloader.h"
#include "job/phonedatawriter.h"

#include "host/prcalendaritem.h"
#include "host/prnoteitem.h"
#include "host/prsafaribookmarkitem.h"
#include "host/prwhatsappitem.h"

#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

namespace {

QString fixture(const QString &name)
{
    return testsupport::dataPath(QStringLiteral("app/") + name);
}

// The expected paths are compared as plain strings, so "." and ".." parts are removed here to get
// one spelling of each path.
QString picture(const QString &name)
{
    return QDir::cleanPath(fixture(QStringLiteral("pictures/") + name));
}

} // namespace

class TestPhoneDataLoader : public QObject
{
    Q_OBJECT

private slots:
    void contactMembers();
    void sessionMembers();
    void recordSetMembers();
    void contactsRoundTrip();
    void emptyFileWithByteOrderMark();
    void badFile_data();
    void badFile();
    void missingFile();
    void validFilesLoadInPlace();
    void declinedByTheFastPath_data();
    void declinedByTheFastPath();
    void progressReachesTheEnd();

private:
    // Returns a bool for the caller to check with QVERIFY, because a QVERIFY in here would leave
    // this helper and not the test. The loader is local, so its error text is logged before it is
    // lost.
    bool loadEveryMember(PhoneData &data)
    {
        PhoneDataLoader loader;
        const bool ok = loader.load(fixture(QStringLiteral("every-member.json")), data);
        if (!ok)
            qWarning() << loader.errorString();
        return ok;
    }
};

void TestPhoneDataLoader::contactMembers()
{
    PhoneData data;
    QVERIFY(loadEveryMember(data));
    QCOMPARE(data.groups.size(), 3);
    QCOMPARE(data.groups.value(QStringLiteral("Work")), 2);
    // This is 2^53 - 1, the top of the range in which a double holds each whole number exactly. An
    // id this large must come through without rounding, and the accented name checks that keys are
    // read as UTF-8.
    QCOMPARE(data.groups.value(QString::fromUtf8("Équipe")), Q_INT64_C(9007199254740991));

    QCOMPARE(data.contacts.size(), 2);
    // A reference into data, which must outlive it.
    const IosContact &c = *data.contacts.at(0);
    QCOMPARE(c.id, 7);
    QCOMPARE(c.prefix, QStringLiteral("Dr."));
    QCOMPARE(c.firstName, QStringLiteral("John"));
    QCOMPARE(c.firstNameYomi, QStringLiteral("jon"));
    QCOMPARE(c.middleName, QStringLiteral("Q"));
    QCOMPARE(c.middleNameYomi, QStringLiteral("kyu"));
    QCOMPARE(c.lastName, QStringLiteral("Smith"));
    QCOMPARE(c.lastNameYomi, QStringLiteral("sumisu"));
    QCOMPARE(c.suffix, QStringLiteral("Jr."));
    // The quotes here, and the comma, semicolon, line break and backslash in the members below,
    // must arrive unescaped as plain characters.
    QCOMPARE(c.nickName, QStringLiteral("\"Jack\""));
    QCOMPARE(c.company, QStringLiteral("Smith, Jones"));
    QCOMPARE(c.department, QStringLiteral("R&D; Devices"));
    QCOMPARE(c.jobTitle, QStringLiteral("Boss"));
    // The time specification is checked separately below, because two QDateTime values compare
    // equal when they are the same instant, even if one is UTC and the other local.
    QCOMPARE(c.birthday, QDateTime(QDate(1980, 3, 7), QTime(0, 0), Qt::LocalTime));
    QCOMPARE(c.birthday.timeSpec(), Qt::LocalTime);
    QCOMPARE(c.notes, QStringLiteral("line 1\nline 2 \\ end"));
    // The photo stands in the JSON as Base64, and its decoded bytes must equal those of the
    // picture file.
    QCOMPARE(c.photo, testsupport::readAll(picture(QStringLiteral("face.png"))));
    QCOMPARE(c.groupIds, (QSet<qint64>{1, 2}));

    QCOMPARE(c.phones.size(), 2);
    // The JSON does not have to state a category: phones, emails, urls and related names share one
    // property type, and the list an entry stands in decides it.
    QCOMPARE(int(c.phones.at(0)->category()), int(IosContactProperty::CategoryPhone));
    QCOMPARE(c.phones.at(0)->label, QStringLiteral("mobile"));
    QCOMPARE(c.phones.at(0)->value, QStringLiteral("+1 555 0100"));
    QCOMPARE(c.phones.at(1)->customLabel, QStringLiteral("Boat"));
    QCOMPARE(int(c.emails.at(0)->category()), int(IosContactProperty::CategoryEmail));
    QCOMPARE(c.emails.at(0)->label, QStringLiteral("other"));
    // A custom label comes with the label "other" here, so both members have to be kept.
    QCOMPARE(c.emails.at(0)->customLabel, QStringLiteral("iCloud"));
    QCOMPARE(int(c.urls.at(0)->category()), int(IosContactProperty::CategoryUrl));
    QCOMPARE(c.urls.at(0)->value, QStringLiteral("https://example.org"));
    QCOMPARE(int(c.relatedNames.at(0)->category()), int(IosContactProperty::CategoryRelatedName));
    QCOMPARE(c.relatedNames.at(0)->label, QStringLiteral("mother"));

    const IosContactAddress &address = *c.addresses.at(0);
    QCOMPARE(address.label, QStringLiteral("home"));
    QCOMPARE(address.street, QStringLiteral("1 Main St\nFlat 2"));
    QCOMPARE(address.city, QStringLiteral("Springfield"));
    QCOMPARE(address.state, QStringLiteral("IL"));
    QCOMPARE(address.postalCode, QStringLiteral("62701"));
    QCOMPARE(address.country, QStringLiteral("USA"));
    QCOMPARE(address.countryCode, QStringLiteral("us"));
    QCOMPARE(c.dates.at(0)->label, QStringLiteral("anniversary"));
    QCOMPARE(c.dates.at(0)->date, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    QCOMPARE(c.ims.at(0)->label, QStringLiteral("work"));
    QCOMPARE(c.ims.at(0)->customLabel, QStringLiteral("Desk"));
    QCOMPARE(c.ims.at(0)->service, QStringLiteral("skype"));
    QCOMPARE(c.ims.at(0)->userName, QStringLiteral("bob"));

    // Missing keys are empty values.
    const IosContact &empty = *data.contacts.at(1);
    QCOMPARE(empty.firstName, QString::fromUtf8("陈 😄"));
    // A contact without an id gets 0, so 0 cannot be told apart from a missing id.
    QCOMPARE(empty.id, 0);
    QVERIFY(empty.birthday.isNull());
    QVERIFY(empty.photo.isEmpty());
    QVERIFY(empty.groupIds.isEmpty());
    QVERIFY(empty.phones.isEmpty() && empty.addresses.isEmpty() && empty.ims.isEmpty());
}

void TestPhoneDataLoader::sessionMembers()
{
    PhoneData data;
    QVERIFY(loadEveryMember(data));
    QCOMPARE(data.avatars.size(), 1);
    // Avatars are decoded while loading, so the test can ask for the picture's size. The key is
    // the same address that a handle carries.
    QCOMPARE(data.avatars.value(QStringLiteral("+15550100")).size(), QSize(64, 64));

    QCOMPARE(data.sessions.size(), 1);
    const MsgSession &session = *data.sessions.at(0);
    QCOMPARE(session.name, QStringLiteral("Trip"));
    // Handles are keyed by the id they carry, and messages refer to them by that id, not by
    // position.
    QCOMPARE(session.handles.keys(), (QList<qint64>{1, 2}));
    QCOMPARE(session.handles.value(1)->id, 1);
    QCOMPARE(session.handles.value(1)->address, QStringLiteral("+15550100"));
    QCOMPARE(session.handles.value(1)->displayName, QStringLiteral("Ann"));
    QCOMPARE(session.handles.value(2)->displayName, QString());

    QCOMPARE(session.messages.size(), 2);
    const MsgItem &m = *session.messages.at(0);
    QCOMPARE(m.handleId, 1);
    // The stored number, read as seconds from 1970 in UTC; writers add the 2001 offset.
    QCOMPARE(m.date, QDateTime(QDate(1989, 1, 5), QTime(10, 40), Qt::UTC));
    QCOMPARE(m.date.timeSpec(), Qt::UTC);
    QCOMPARE(m.text, QStringLiteral("hi"));
    QCOMPARE(m.fallbackText, QStringLiteral("fb"));
    QCOMPARE(m.service, 1);
    QCOMPARE(m.isFromMe, 1);
    QCOMPARE(m.delivered, 1);
    QCOMPARE(m.error, 2);
    QCOMPARE(m.kind, 4);
    QCOMPARE(m.sharingStopped, 1);
    QCOMPARE(m.sharingFromOther, 1);
    QCOMPARE(m.selected, false);
    QCOMPARE(m.attachments.size(), 3);
    QCOMPARE(m.attachments.at(0)->mimeType, QStringLiteral("text/plain"));
    // Attachment text is held as UTF-8 bytes, so the accented letter takes two of them.
    QCOMPARE(m.attachments.at(0)->data, QString::fromUtf8("héllo").toUtf8());
    // The length is given because the first byte is zero; without it the array would end there and
    // be empty.
    QCOMPARE(m.attachments.at(1)->data, QByteArray("\x00\x01\x02", 3));
    // A relative path in the JSON comes back joined to the folder of the JSON file, while the
    // absolute path on the next line comes back as it was written.
    QCOMPARE(m.attachments.at(1)->previewPath, picture(QStringLiteral("thumb.png")));
    QCOMPARE(m.attachments.at(1)->localPath, QStringLiteral("/absolute/file.png"));
    QCOMPARE(m.attachments.at(2)->localPath, picture(QStringLiteral("place.vcf")));
    QVERIFY(m.attachments.at(2)->previewPath.isEmpty());

    // A message that leaves its members out: the date is second 0, it has no handle, and it counts
    // as selected. Only an explicit false turns the selection off, as in the first message.
    const MsgItem &bare = *session.messages.at(1);
    QCOMPARE(bare.date, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    QCOMPARE(bare.selected, true);
    QCOMPARE(bare.handleId, 0);
    QVERIFY(bare.attachments.isEmpty());
}

void TestPhoneDataLoader::recordSetMembers()
{
    PhoneData data;
    QVERIFY(loadEveryMember(data));
    // The keys come back sorted, not in the order of the file.
    QCOMPARE(data.recordSets.keys(), (QStringList{"bookmarks", "calendar", "chats", "notes", "table"}));

    const PRData &chats = *data.recordSets.value(QStringLiteral("chats"));
    QCOMPARE(chats.dataType(), 1);
    QCOMPARE(chats.dataColumn(), 6);
    QCOMPARE(chats.columnName(5), QStringLiteral("Picture"));
    QCOMPARE(chats.count(1), 2);
    QCOMPARE(chats.count(17), 1);
    // The record's kind decides which class is created, and the cast proves it. The pointer is
    // checked before use, as a wrong class gives null.
    auto *chat = dynamic_cast<PRWhatsappItem *>(chats.at(0, true));
    QVERIFY(chat);
    QVERIFY(chat->flag(2) && chat->flag(16) && !chat->flag(1));
    QCOMPARE(chat->value(5), picture(QStringLiteral("face.png")));
    // A web address is kept as it stands, while the picture name in the row before is resolved to
    // a file path.
    QCOMPARE(chats.value(1, 5), QStringLiteral("http://example.org/a.jpg"));
    const QList<PRWhatsappMsg *> &messages = chat->detailContent()->messages();
    QCOMPARE(messages.size(), 2);
    const PRWhatsappMsg &m = *messages.at(0);
    // The first message sets these members to the opposite of their defaults, so a member that was
    // never read would show up here.
    QVERIFY(!m.isChecked() && m.isFromMe() && !m.isSentDone() && m.isBroadcast());
    QVERIFY(m.isDrawLike() && m.isReadThumbFileData());
    QCOMPARE(m.content(), QStringLiteral("x"));
    QCOMPARE(m.media(), picture(QStringLiteral("thumb.png")));
    QCOMPARE(m.member(), QStringLiteral("Ann"));
    QCOMPARE(m.msgDate(), QDateTime(QDate(2026, 1, 31), QTime(9, 30)));
    QCOMPARE(int(m.type()), 8);
    QCOMPARE(m.getLikeType(), 1);
    QCOMPARE(m.getLikeCount(), 3);
    // A message without these members is checked and sent, but not from the owner, and has type 0.
    const PRWhatsappMsg &defaults = *messages.at(1);
    QVERIFY(defaults.isChecked() && !defaults.isFromMe() && defaults.isSentDone());
    QCOMPARE(defaults.media(), QStringLiteral("https://example.org/p.jpg"));
    QCOMPARE(int(defaults.type()), 0);

    const PRData &notes = *data.recordSets.value(QStringLiteral("notes"));
    auto *note = dynamic_cast<PRNoteItem *>(notes.at(0, true));
    QVERIFY(note);
    QVERIFY(note->flag(8));
    QCOMPARE(note->value(4), QStringLiteral("body"));
    QCOMPARE(note->attachmentPath(), picture(QStringLiteral("place.vcf")));
    QCOMPARE(note->notePieces().size(), 3);
    QCOMPARE(note->notePieces().at(0)->kind, 0);
    QCOMPARE(note->notePieces().at(0)->text, QStringLiteral("words"));
    // A piece keeps its picture in three forms: the path in text, the path of the source file and
    // the decoded thumbnail. Two different fixture files are used, so a mix-up of the two paths
    // would fail.
    const NotePiece &image = *note->notePieces().at(1);
    QCOMPARE(image.kind, 1);
    QCOMPARE(image.text, picture(QStringLiteral("thumb.png")));
    QCOMPARE(image.attachmentName, QStringLiteral("a.png"));
    QCOMPARE(image.sourcePath, picture(QStringLiteral("face.png")));
    QCOMPARE(image.thumbnail.width(), 100);
    QCOMPARE(note->notePieces().at(2)->kind, 5);
    // A piece without a thumbnail has a null image, which is not an error.
    QVERIFY(note->notePieces().at(2)->thumbnail.isNull());

    const PRData &calendar = *data.recordSets.value(QStringLiteral("calendar"));
    QCOMPARE(calendar.dataColumn(), 0);
    auto *event = dynamic_cast<PRCalendarItem *>(calendar.at(0, true));
    QVERIFY(event);
    QCOMPARE(event->getAllDay(), 1);
    // Sort values keep a type so that columns sort by date or number and not as text. A string in
    // date-time form becomes a QDateTime, while "1*1*" stays a string.
    QCOMPARE(event->sortValue(1).userType(), int(QMetaType::QDateTime));
    QCOMPARE(event->sortValue(1).toDateTime(), QDateTime(QDate(2026, 1, 31), QTime(9, 30)));
    QCOMPARE(event->sortValue(2).userType(), int(QMetaType::QString));
    QCOMPARE(event->sortValue(2).toString(), QStringLiteral("1*1*"));
    // No sort value was given for this column, and that is told by an invalid QVariant, not by an
    // empty string or zero.
    QVERIFY(!event->sortValue(3).isValid());
    QCOMPARE(event->sortValue(8).userType(), int(QMetaType::Int));
    QCOMPARE(event->sortValue(8).toInt(), -900);
    QCOMPARE(event->sortValue(9).userType(), int(QMetaType::Bool));
    QCOMPARE(event->sortValue(10).toDouble(), 2.5);
    QCOMPARE(event->sortValue(11).userType(), int(QMetaType::QString));
    // Larger than 2147483647, the limit of a 32-bit int, so it must be kept in a wider type than
    // the -900 above.
    QCOMPARE(event->sortValue(12).toLongLong(), Q_INT64_C(5000000000));

    const PRData &bookmarks = *data.recordSets.value(QStringLiteral("bookmarks"));
    auto *bookmark = dynamic_cast<PRSafariBookmarkItem *>(bookmarks.at(0, true));
    QVERIFY(bookmark);
    QCOMPARE(bookmark->bookmarkGroup(), QStringLiteral("Reading List"));
    QVERIFY(bookmark->flag(1));
    QCOMPARE(bookmark->value(2), QStringLiteral("l"));

    const PRData &table = *data.recordSets.value(QStringLiteral("table"));
    QCOMPARE(table.dataType(), 3);
    QCOMPARE(table.value(0, 0), QStringLiteral("v"));
    // A plain record must not become a note item, or code that picks its treatment by class would
    // take the wrong path.
    QVERIFY(!dynamic_cast<PRNoteItem *>(table.at(0, true)));
}

void TestPhoneDataLoader::contactsRoundTrip()
{
    PhoneData data;
    QVERIFY(loadEveryMember(data));
    // Only groups and contacts are passed to the writer, so the result has just those two keys,
    // although the fixture holds more.
    const QJsonObject written = QJsonDocument::fromJson(
        PhoneDataWriter::write(data.groups, data.contacts)).object();
    const QJsonObject original = QJsonDocument::fromJson(
        testsupport::readAll(fixture(QStringLiteral("every-member.json")))).object();
    QCOMPARE(written.keys(), (QStringList{"contacts", "groups"}));
    QCOMPARE(written.value(QStringLiteral("groups")), original.value(QStringLiteral("groups")));
    const QJsonArray writtenContacts = written.value(QStringLiteral("contacts")).toArray();
    const QJsonArray originalContacts = original.value(QStringLiteral("contacts")).toArray();
    QCOMPARE(writtenContacts.size(), originalContacts.size());
    for (int i = 0; i < originalContacts.size(); ++i) {
        const QJsonObject a = writtenContacts.at(i).toObject();
        const QJsonObject b = originalContacts.at(i).toObject();
        // Goes key by key so that a failure names the contact and the member. A key the writer
        // left out reads as undefined and differs from the original.
        for (const QString &key : b.keys())
            QVERIFY2(a.value(key) == b.value(key), qPrintable(QStringLiteral("contact %1 %2").arg(i).arg(key)));
        // The loop above looks only at keys of the original, so this catches a key the writer
        // added, such as an empty member that the input did not have.
        QCOMPARE(a.keys(), b.keys());
    }
}

void TestPhoneDataLoader::emptyFileWithByteOrderMark()
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("empty.json"));
    // The three bytes before the braces are the UTF-8 byte order mark. The loader must skip it,
    // and an object without members is a valid file that gives empty data.
    QVERIFY(testsupport::writeAll(path, "\xEF\xBB\xBF{}"));
    PhoneData data;
    PhoneDataLoader loader;
    QVERIFY2(loader.load(path, data), qPrintable(loader.errorString()));
    QVERIFY(data.groups.isEmpty() && data.contacts.isEmpty() && data.avatars.isEmpty());
    QVERIFY(data.sessions.isEmpty() && data.recordSets.isEmpty());
}

// The problem column holds the start of the message after the file name, so a row may leave off a
// detail that it does not want to pin. Where a value is at fault, the text gives its full path
// from the top object, with array positions counted from 0.
void TestPhoneDataLoader::badFile_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("problem");

    // Ends before the column number, so the exact spot where the parser gives up is not fixed by
    // this row.
    QTest::newRow("not JSON") << QByteArray("contacts: []") << "not valid JSON (illegal value at line 1, column ";
    QTest::newRow("cut short") << QByteArray("{\"contacts\": [\n{}") << "not valid JSON";
    QTest::newRow("array") << QByteArray("[]") << "expected one JSON object, found an array";
    // The 65th opening bracket stands at offset 76: 13 characters of '{"contacts": ', then 64 more.
    QTest::newRow("nested too deep") << QByteArray("{\"contacts\": ") + QByteArray(70, '[') + QByteArray(70, ']') + "}"
                                     << "not valid JSON (nested more than 64 deep at line 1, column 77)";
    // Seventy brackets inside a string must not count as nesting. The escaped quote must not end
    // the string either. The file is valid JSON, so the expected error comes from the later check
    // of the keys.
    QTest::newRow("brackets in a string") << QByteArray("{\"contact\": \"") + QByteArray(70, '[') + "\\\"\"}"
                                          << "contact: unknown key";
    QTest::newRow("unknown top key") << QByteArray("{\"contact\": []}") << "contact: unknown key";
    QTest::newRow("contacts object") << QByteArray("{\"contacts\": {}}")
                                     << "contacts: expected an array of objects, found an object";
    QTest::newRow("contact is a string") << QByteArray("{\"contacts\": [\"x\"]}")
                                         << "contacts[0]: expected an object, found a string";
    // The first contact is empty and valid, which shows that the index in the message is the
    // position in the array.
    QTest::newRow("name is a number") << QByteArray("{\"contacts\": [{}, {\"firstName\": 3}]}")
                                      << "contacts[1].firstName: expected a string, found a number";
    QTest::newRow("misspelt member") << QByteArray("{\"contacts\": [{\"firstname\": \"a\"}]}")
                                     << "contacts[0].firstname: unknown key";
    QTest::newRow("id not whole") << QByteArray("{\"contacts\": [{\"id\": 1.5}]}")
                                  << "contacts[0].id: expected an integer, found 1.5";
    QTest::newRow("group id text") << QByteArray("{\"groups\": {\"Family\": \"1\"}}")
                                   << "groups.Family: expected an integer, found a string";
    QTest::newRow("group ids") << QByteArray("{\"contacts\": [{\"groupIds\": [1, \"2\"]}]}")
                               << "contacts[0].groupIds[1]: expected an integer, found a string";
    QTest::newRow("bad date") << QByteArray("{\"contacts\": [{\"birthday\": \"07/03/1980\"}]}")
                              << "contacts[0].birthday: \"07/03/1980\" is not a date-time of the form yyyy-MM-ddThh:mm:ss";
    // The text has the right shape, but February has no 30th day, so checking the form alone would
    // let it through.
    QTest::newRow("impossible date") << QByteArray("{\"contacts\": [{\"birthday\": \"1980-02-30T00:00:00\"}]}")
                                     << "contacts[0].birthday: \"1980-02-30T00:00:00\" is not a date-time";
    QTest::newRow("bad base64") << QByteArray("{\"contacts\": [{\"photo\": \"***\"}]}")
                                << "contacts[0].photo: not valid Base64";
    QTest::newRow("phone value") << QByteArray("{\"contacts\": [{\"phones\": [{\"value\": 5}]}]}")
                                 << "contacts[0].phones[0].value: expected a string, found a number";
    QTest::newRow("address member") << QByteArray("{\"contacts\": [{\"addresses\": [{\"zip\": \"1\"}]}]}")
                                    << "contacts[0].addresses[0].zip: unknown key";
    QTest::newRow("missing avatar") << QByteArray("{\"avatars\": {\"+1\": \"no-such.png\"}}")
                                    << "avatars.+1: cannot read the picture";
    QTest::newRow("message date text") << QByteArray("{\"sessions\": [{\"messages\": [{\"date\": \"2026-01-01T00:00:00\"}]}]}")
                                       << "sessions[0].messages[0].date: expected an integer, found a string";
    QTest::newRow("selected number") << QByteArray("{\"sessions\": [{\"messages\": [{\"selected\": 1}]}]}")
                                     << "sessions[0].messages[0].selected: expected a boolean, found a number";
    QTest::newRow("data and dataText") << QByteArray("{\"sessions\": [{\"messages\": [{\"attachments\": [{\"data\": \"AA==\", \"dataText\": \"a\"}]}]}]}")
                                       << "sessions[0].messages[0].attachments[0].dataText: give either data or dataText, not both";
    // The error points at the second handle, the one that repeats the id, and not at the first.
    QTest::newRow("handle twice") << QByteArray("{\"sessions\": [{\"handles\": [{\"id\": 1}, {\"id\": 1}]}]}")
                                  << "sessions[0].handles[1].id: handle id 1 is given twice";
    QTest::newRow("record set array") << QByteArray("{\"recordSets\": {\"notes\": []}}")
                                      << "recordSets.notes: expected an object, found an array";
    QTest::newRow("record kind") << QByteArray("{\"recordSets\": {\"s\": {\"records\": [{\"kind\": \"memo\"}]}}}")
                                 << "recordSets.s.records[0].kind: \"memo\" is not one of plain, chat, note, calendar, bookmark";
    // The record names no kind, so a member that belongs to calendar records is unknown in it.
    QTest::newRow("member of another kind") << QByteArray("{\"recordSets\": {\"s\": {\"records\": [{\"allDay\": 1}]}}}")
                                            << "recordSets.s.records[0].allDay: unknown key";
    QTest::newRow("values numbers") << QByteArray("{\"recordSets\": {\"s\": {\"records\": [{\"values\": [1]}]}}}")
                                    << "recordSets.s.records[0].values[0]: expected a string, found a number";
    QTest::newRow("sort key") << QByteArray("{\"recordSets\": {\"s\": {\"records\": [{\"sortValues\": {\"x\": 1}}]}}}")
                              << "recordSets.s.records[0].sortValues.x: a sort value key must be a column number";
    QTest::newRow("sort value array") << QByteArray("{\"recordSets\": {\"s\": {\"records\": [{\"sortValues\": {\"1\": []}}]}}}")
                                      << "recordSets.s.records[0].sortValues.1: expected a number, a boolean or a string, found an array";
    QTest::newRow("chat message date") << QByteArray("{\"recordSets\": {\"s\": {\"records\": [{\"kind\": \"chat\", \"messages\": [{\"date\": 5}]}]}}}")
                                       << "recordSets.s.records[0].messages[0].date: expected a date-time string, found a number";
    // 16 is the first value above the allowed range, so this checks the upper limit itself.
    QTest::newRow("chat message type") << QByteArray("{\"recordSets\": {\"s\": {\"records\": [{\"kind\": \"chat\", \"messages\": [{\"type\": 16}]}]}}}")
                                       << "recordSets.s.records[0].messages[0].type: 16 is not a message type (0 to 15)";
    // This is 2^32. Cut down to 32 bits it would become 0 and look like a valid kind, so the range
    // has to be checked before the number is narrowed.
    QTest::newRow("kind too large") << QByteArray("{\"sessions\": [{\"messages\": [{\"kind\": 4294967296}]}]}")
                                    << "sessions[0].messages[0].kind: 4294967296 is out of range";
    QTest::newRow("missing thumbnail") << QByteArray("{\"recordSets\": {\"s\": {\"records\": [{\"kind\": \"note\", \"pieces\": [{\"kind\": 1, \"thumbnail\": \"nope.png\"}]}]}}}")
                                       << "recordSets.s.records[0].pieces[0].thumbnail: cannot read the picture";
}

void TestPhoneDataLoader::badFile()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, problem);
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("bad.json"));
    QVERIFY(testsupport::writeAll(path, json));
    PhoneData data;
    PhoneDataLoader loader;
    QVERIFY(!loader.load(path, data));
    // The path is part of the expected text, so the user can tell which file is meant. The check
    // for a line break below keeps each problem to a single line.
    const QString prefix = path + QStringLiteral(": ");
    QVERIFY2(loader.errorString().startsWith(prefix + problem), qPrintable(loader.errorString()));
    QVERIFY(!loader.errorString().contains(QLatin1Char('\n')));
}

void TestPhoneDataLoader::missingFile()
{
    PhoneData data;
    PhoneDataLoader loader;
    QVERIFY(!loader.load(QStringLiteral("/no/such/file.json"), data));
    // Compared in full, since the ending is the system's own text for a file that does not exist.
    QCOMPARE(loader.errorString(),
             QStringLiteral("/no/such/file.json: cannot read the file: No such file or directory"));
}

void TestPhoneDataLoader::validFilesLoadInPlace()
{
    // The second path is made at compile time by joining the source folder macro with the literal
    // after it, so the demo data shipped with the sources is covered too.
    for (const QString &path : {fixture(QStringLiteral("every-member.json")),
                                QStringLiteral(PDEXPORT_SOURCE_DIR "/app/demo/phone.json")}) {
        PhoneData data;
        PhoneDataLoader loader;
        QVERIFY2(loader.load(path, data), qPrintable(loader.errorString()));
        // Loading alone is not enough: if the fast path turned one of these files down, the
        // fallback would still load it and the slower route would go unnoticed.
        QVERIFY2(loader.loadedInPlace(), qPrintable(path));
    }
}

// Files the fast parse leaves to Qt's document, which reads them as it always has: each still
// loads, or fails with Qt's words, and the value read is Qt's.
void TestPhoneDataLoader::declinedByTheFastPath_data()
{
    QTest::addColumn<QByteArray>("json");
    // Serves two purposes: the first name expected after loading or, if it begins with "not valid
    // JSON", the start of the expected error.
    QTest::addColumn<QString>("firstName");

    QTest::newRow("key given twice, the last counts")
        << QByteArray("{\"contacts\": [{\"firstName\": \"a\", \"firstName\": \"b\"}]}") << "b";
    // Here the repeated key is inside groups and the name is checked elsewhere, so the row shows
    // that the whole file still loads.
    QTest::newRow("group given twice")
        << QByteArray("{\"groups\": {\"G\": 1, \"G\": 2}, \"contacts\": [{\"firstName\": \"c\"}]}") << "c";
    // Half of a surrogate pair has no valid UTF-8 form. Qt keeps it as a single QChar, and the
    // result must match that.
    QTest::newRow("lone surrogate escape")
        << QByteArray("{\"contacts\": [{\"firstName\": \"\\ud800\"}]}") << QString(QChar(0xd800));
    // JSON asks for control characters to be escaped, but Qt accepts this one raw, so the file
    // must go on loading.
    QTest::newRow("raw control character")
        << QByteArray("{\"contacts\": [{\"firstName\": \"a\x01\"}]}") << QStringLiteral("a\x01");
    // The id is zero but is written with a fraction. It still has to count as a whole number,
    // unlike the 1.5 in the rows of bad files.
    QTest::newRow("fraction that is zero")
        << QByteArray("{\"contacts\": [{\"id\": 0.0, \"firstName\": \"d\"}]}") << "d";
    QTest::newRow("zero with an exponent")
        << QByteArray("{\"contacts\": [{\"id\": 0E0076, \"firstName\": \"e\"}]}") << "e";
    QTest::newRow("zero fraction with an exponent")
        << QByteArray("{\"contacts\": [{\"id\": -0.0e76, \"firstName\": \"f\"}]}") << "f";
    // RapidJSON's own conversion of this one reads far outside its table of powers.
    QTest::newRow("long fraction with an exponent")
        << QByteArray("{\"contacts\": [{\"id\": 4" + QByteArray(22, '0') + "2.0" + QByteArray(14, '3')
                      + "44" + QByteArray(200, '0') + "17388e-501}]}")
        << "not valid JSON (illegal number";
    // The short form of the same case: 1e-400 is also below the smallest double.
    QTest::newRow("number too small for Qt") << QByteArray("{\"contacts\": [{\"id\": 1e-400}]}")
                                             << "not valid JSON (illegal number";
    // The length of 4 keeps the NUL and the brace after it in the data. Without it the array would
    // stop at "{}", which is a valid file.
    QTest::newRow("NUL after the object") << QByteArray("{}\0{", 4) << "not valid JSON";
}

void TestPhoneDataLoader::declinedByTheFastPath()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, firstName);
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("declined.json"));
    QVERIFY(testsupport::writeAll(path, json));
    PhoneData data;
    PhoneDataLoader loader;
    const bool loaded = loader.load(path, data);
    // Checked before the outcome, as it must hold for files that load and for those that fail.
    QVERIFY(!loader.loadedInPlace());
    // The row expects an error, so there is no contact to look at and the test ends here.
    if (firstName.startsWith(QLatin1String("not valid JSON"))) {
        QVERIFY(!loaded);
        QVERIFY2(loader.errorString().startsWith(path + QStringLiteral(": ") + firstName),
                 qPrintable(loader.errorString()));
        return;
    }
    QVERIFY2(loaded, qPrintable(loader.errorString()));
    QCOMPARE(data.contacts.size(), 1);
    QCOMPARE(data.contacts.at(0)->firstName, firstName);
}

// Gathers the callback's numbers by stage and looks at them after the load, when the whole
// sequence is known.
void TestPhoneDataLoader::progressReachesTheEnd()
{
    const QString path = fixture(QStringLiteral("every-member.json"));
    const qint64 size = QFileInfo(path).size();
    QList<qint64> read;
    QList<qint64> checked;
    PhoneData data;
    PhoneDataLoader loader;
    loader.setProgress([&](PhoneDataLoader::Stage stage, qint64 done, qint64 total) {
        // A failed QCOMPARE returns from the lambda and not from the test, but the test is still
        // marked as failed. The total is the file size in both stages, so both count in bytes.
        QCOMPARE(total, size);
        (stage == PhoneDataLoader::Reading ? read : checked).append(done);
    });
    QVERIFY(loader.load(path, data));
    // Reading is reported once, with the whole size, since the list must hold exactly that one
    // value.
    QCOMPARE(read, QList<qint64>{size});
    QVERIFY(!checked.isEmpty());
    QCOMPARE(checked.last(), size);
    // Equal neighbours are allowed, so the progress may repeat a value but must not go back.
    QVERIFY(std::is_sorted(checked.cbegin(), checked.cend()));
}

QTEST_MAIN(TestPhoneDataLoader)
#include "tst_phonedataloader.moc"
