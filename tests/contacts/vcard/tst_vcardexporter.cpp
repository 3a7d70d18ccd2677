/*
 * Tests how contacts are written to vCard files in the generic, Gmail and Yahoo forms, either as
 * one file for the whole list (file mode 2) or as one file per contact in a folder (file mode 1).
 * Each test fills a list, runs exportTo into a temporary folder, then checks the return code, the
 * files left on disk and often the recorded progress calls. The codes expected are 0 for a
 * complete export, -1 for a failure and -2 for a stop asked for by the progress callback. Expected
 * bytes are put together from the exporter classes' own buildCard, so these tests pin the framing,
 * order and naming of files more than the text inside a card.
 */
#include "contacts/vcard/export2vcard.h"
#include "contacts/vcard/export2vcard_gmail.h"
#include "contacts/vcard/export2vcard_yahoo.h"
#include "vcardtestcontacts.h"

#include <QtTest>

using namespace vcardtest;

// Lets DATA_FT travel through QTest::addColumn and QFETCH, which store values by metatype; it has
// to stand before the first use of either.
Q_DECLARE_METATYPE(DATA_FT)

namespace {

const QMap<QString, qint64> kNoGroups;

// Builds the expected text with the same class the form is exported by, so a change to a card's
// content alters both sides of the comparison and goes unnoticed here. The class gets the whole
// list as well as the one contact.
QByteArray cardOf(DATA_FT type, const QList<const IosContact *> &list, const IosContact *contact)
{
    switch (type) {
    case FT_VCARD_GMAIL:
        return Export2VCARD_GMail(list, kNoGroups).buildCard(contact).toUtf8();
    case FT_VCARD_YAHOO:
        return Export2VCARD_Yahoo(list, kNoGroups).buildCard(contact).toUtf8();
    default:
        return Export2VCARD(list, kNoGroups).buildCard(contact).toUtf8();
    }
}

// What a file of the form holds before the card text.
QByteArray fileStart(DATA_FT type)
{
    switch (type) {
    case FT_VCARD_GMAIL:
        // The UTF-8 byte order mark. It is expected once per file, so in file mode 1 each card's
        // file has its own.
        return "\xef\xbb\xbf";
    default:
        return QByteArray();
    }
}

// An empty line goes before every card, the first included, so a generic file opens with CR LF;
// Yahoo cards follow each other directly.
QByteArray cardLead(DATA_FT type)
{
    return type == FT_VCARD_YAHOO ? QByteArray() : QByteArray("\r\n");
}

// Shared by the _data slots that need one row per form. Qt Test calls such a slot first, then runs
// the test of the same name once for each row.
void addForms()
{
    QTest::addColumn<DATA_FT>("type");
    QTest::newRow("generic") << FT_VCARD;
    QTest::newRow("gmail") << FT_VCARD_GMAIL;
    QTest::newRow("yahoo") << FT_VCARD_YAHOO;
}

// Ann has a non-ASCII last name and a phone, Bob only a first name, so both a fuller and a nearly
// empty card are written. The ids matter to the Gmail and Yahoo file names, which begin with them.
void fillTwo(ContactList &contacts)
{
    IosContact &ann = contacts.add();
    ann.id = 1;
    ann.firstName = "Ann";
    ann.lastName = QString::fromUtf8("Lée");
    addPhone(ann, "mobile", "1");
    IosContact &bob = contacts.add();
    bob.id = 2;
    bob.firstName = "Bob";
}

} // namespace

class tst_VCardExporter : public QObject
{
    Q_OBJECT

private slots:
    void oneFile_data() { addForms(); }
    void oneFile();
    void emptyList_data() { addForms(); }
    void emptyList();
    void stop_data();
    void stop();
    void otherFileModes_data() { addForms(); }
    void otherFileModes();
    void unwritablePath_data() { addForms(); }
    void unwritablePath();
    void fullDisk_data() { addForms(); }
    void fullDisk();
    void perContactContent_data() { addForms(); }
    void perContactContent();
    void perContactNamesNeverOverwrite();
    void perContactUnnamed();
    void perContactNamesWithId_data();
    void perContactNamesWithId();
    void perContactFullDisk_data();
    void perContactFullDisk();
    void perContactCardThatCannotBeCreated_data();
    void perContactCardThatCannotBeCreated();
};

void tst_VCardExporter::oneFile()
{
    QFETCH(DATA_FT, type);
    ContactList contacts;
    fillTwo(contacts);
    QTemporaryDir dir;
    const QString path = dir.filePath("all.vcf");
    // Longer leftovers would show up in the comparison below if the export did not cut the
    // existing file.
    testsupport::writeAll(path, "old text that must go");
    ProgressLog log;
    QCOMPARE(exportTo(contacts, kNoGroups, type, path, 2, ProgressLog::record, &log), 0);
    QCOMPARE(testsupport::readAll(path),
             fileStart(type) + cardLead(type) + cardOf(type, contacts.list, contacts.list[0])
                 + cardLead(type) + cardOf(type, contacts.list, contacts.list[1]));
    // Pairs of total and done. Two contacts give four calls: one at the start, one after each
    // card, and a closing one that repeats the full count.
    const QList<QPair<int, int>> expected{{2, 0}, {2, 1}, {2, 2}, {2, 2}};
    QCOMPARE(log.calls, expected);
}

void tst_VCardExporter::emptyList()
{
    QFETCH(DATA_FT, type);
    ContactList contacts;
    QTemporaryDir dir;
    ProgressLog log;
    QCOMPARE(exportTo(contacts, kNoGroups, type, dir.filePath("all.vcf"), 2, ProgressLog::record,
                      &log),
             0);
    // An empty list still creates the single file, holding just the start bytes of its form: three
    // for Gmail, none for the others.
    QCOMPARE(testsupport::readAll(dir.filePath("all.vcf")), fileStart(type));
    QCOMPARE(log.calls, (QList<QPair<int, int>>{{0, 0}, {0, 0}}));

    // The log gathers calls across exports, so it is emptied before the second one is checked.
    log.calls.clear();
    const QString folder = dir.filePath("cards/");
    QCOMPARE(exportTo(contacts, kNoGroups, type, folder, 1, ProgressLog::record, &log), 0);
    // In file mode 1 there is nothing to write, and not even the folder is made, though the export
    // still counts as a success.
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(log.calls, (QList<QPair<int, int>>{{0, 0}, {0, 0}}));
}

void tst_VCardExporter::stop_data()
{
    QTest::addColumn<DATA_FT>("type");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("stopAt");
    // Three forms, two file modes and two stopping points make twelve rows.
    for (DATA_FT type : {FT_VCARD, FT_VCARD_GMAIL, FT_VCARD_YAHOO}) {
        for (int fileMode : {1, 2}) {
            for (int stopAt : {1, 2})
                QTest::addRow("code %d, mode %d, stop at call %d", int(type), fileMode, stopAt)
                    << type << fileMode << stopAt;
        }
    }
}

void tst_VCardExporter::stop()
{
    QFETCH(DATA_FT, type);
    QFETCH(int, fileMode);
    QFETCH(int, stopAt);
    ContactList contacts;
    fillTwo(contacts);
    QTemporaryDir dir;
    const QString path = fileMode == 2 ? dir.filePath("all.vcf") : dir.filePath("cards/");
    ProgressLog log;
    log.stopAt = stopAt;
    QCOMPARE(exportTo(contacts, kNoGroups, type, path, fileMode, ProgressLog::record, &log), -2);
    // No call after the one that asked to stop; the cards before it stay.
    QCOMPARE(log.calls.size(), stopAt);
    // The first call comes before any card, so stopping at call 1 leaves no card and stopping at
    // call 2 leaves one.
    const int written = stopAt - 1;
    if (fileMode == 2) {
        QByteArray expected = fileStart(type);
        for (int i = 0; i < written; ++i)
            expected += cardLead(type) + cardOf(type, contacts.list, contacts.list[i]);
        QCOMPARE(testsupport::readAll(path), expected);
    } else {
        // A folder that was never created also lists no files, so with no card written this holds
        // whether or not the folder exists.
        QCOMPARE(QDir(path).entryList(QDir::Files).size(), written);
    }
}

void tst_VCardExporter::otherFileModes()
{
    QFETCH(DATA_FT, type);
    ContactList contacts;
    fillTwo(contacts);
    QTemporaryDir dir;
    // Modes other than 1 and 2 must be turned down before anything happens: no progress call, and
    // no file, as the empty folder shows at the end.
    for (int fileMode : {0, 3, -1}) {
        ProgressLog log;
        QCOMPARE(exportTo(contacts, kNoGroups, type, dir.filePath("x.vcf"), fileMode,
                          ProgressLog::record, &log),
                 -1);
        QVERIFY(log.calls.isEmpty());
    }
    QVERIFY(QDir(dir.path()).isEmpty());
}

void tst_VCardExporter::unwritablePath()
{
    QFETCH(DATA_FT, type);
    ContactList contacts;
    fillTwo(contacts);
    QTemporaryDir dir;
    ProgressLog log;
    // The parent folder of a single file is not created. The empty log shows that the failure
    // comes before the first progress call.
    QCOMPARE(exportTo(contacts, kNoGroups, type, dir.filePath("missing/x.vcf"), 2,
                      ProgressLog::record, &log),
             -1);
    QVERIFY(log.calls.isEmpty());

    // A folder that cannot be made under a plain file.
    QVERIFY(testsupport::writeAll(dir.filePath("plain"), "x"));
    QCOMPARE(exportTo(contacts, kNoGroups, type, dir.filePath("plain/cards/"), 1), -1);
}

void tst_VCardExporter::fullDisk()
{
    QFETCH(DATA_FT, type);
    ContactList contacts;
    fillTwo(contacts);
    ProgressLog log;
    // Linux's /dev/full opens normally but fails writes for lack of space, so this reaches the
    // write errors that unwritablePath, failing earlier, cannot.
    QCOMPARE(exportTo(contacts, kNoGroups, type, "/dev/full", 2, ProgressLog::record, &log), -1);
}

void tst_VCardExporter::perContactContent()
{
    QFETCH(DATA_FT, type);
    ContactList contacts;
    fillTwo(contacts);
    QTemporaryDir dir;
    // Neither level exists yet, so the export has to create the whole path.
    const QString folder = dir.filePath("a/b/");
    ProgressLog log;
    QCOMPARE(exportTo(contacts, kNoGroups, type, folder, 1, ProgressLog::record, &log), 0);
    // The generic form names a file by the contact's name alone; the others put the id and an
    // underscore in front.
    const QString ann = type == FT_VCARD ? QString::fromUtf8("Ann Lée.vcf")
                                         : QString::fromUtf8("1_Ann Lée.vcf");
    QCOMPARE(testsupport::readAll(folder + ann),
             fileStart(type) + cardLead(type) + cardOf(type, contacts.list, contacts.list[0]));
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    QCOMPARE(log.calls, (QList<QPair<int, int>>{{2, 0}, {2, 1}, {2, 2}, {2, 2}}));
}

void tst_VCardExporter::perContactNamesNeverOverwrite()
{
    ContactList contacts;
    // Two equal names, two contacts with no name, one with characters that file names must not
    // hold, and one whose name is already taken on disk.
    for (const char *first : {"John", "John", "", "", "A?/B", "C"}) {
        IosContact &c = contacts.add();
        c.firstName = first;
        c.lastName = QString(first) == "John" ? "Smith" : "";
    }
    // Turns the last contact into "C D", the name of the file put in the folder before the export.
    contacts.owned.back()->lastName = "D";
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    testsupport::writeAll(folder + "C D.vcf", "kept");
    QCOMPARE(exportTo(contacts, kNoGroups, FT_VCARD, folder, 1), 0);
    // A taken name gets a number at its end: the second John Smith becomes "John Smith_1.vcf", and
    // "C D_1.vcf" leaves the older "C D.vcf" alone. "A?/B" loses two characters and becomes
    // "AB.vcf".
    const QStringList expected{"AB.vcf", "C D.vcf", "C D_1.vcf", "John Smith.vcf",
                               "John Smith_1.vcf", "Unnamed 1.vcf", "Unnamed 2.vcf"};
    // Hidden files are listed too, so a contact without a name written as ".vcf" would be caught.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(testsupport::readAll(folder + "C D.vcf"), QByteArray("kept"));
    // Only the file name is cleaned; the card keeps the name as entered.
    QVERIFY(testsupport::readAll(folder + "AB.vcf").contains("FN:A?/B\n"));
}

// A contact without a person's name is named by its organisation; one without either gets a
// visible name of its own, numbered past any file there.
void tst_VCardExporter::perContactUnnamed()
{
    ContactList contacts;
    contacts.add().company = "First";
    contacts.add().firstName = "Bo";
    // Nothing is left of this name once the forbidden characters are gone, so its file is named as
    // if it had none, while the card still says "?/".
    contacts.add().firstName = "?/";
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    testsupport::writeAll(folder + "Unnamed 1.vcf", "kept");
    QCOMPARE(exportTo(contacts, kNoGroups, FT_VCARD, folder, 1), 0);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"Bo.vcf", "First.vcf", "Unnamed 1.vcf", "Unnamed 2.vcf"}));
    QCOMPARE(testsupport::readAll(folder + "Unnamed 1.vcf"), QByteArray("kept"));
    QVERIFY(testsupport::readAll(folder + "First.vcf").contains("FN:First\nN:;;;;\nORG:First;\n"));
    QVERIFY(testsupport::readAll(folder + "Unnamed 2.vcf").contains("FN:?/\n"));
}

void tst_VCardExporter::perContactNamesWithId_data()
{
    QTest::addColumn<DATA_FT>("type");
    QTest::newRow("gmail") << FT_VCARD_GMAIL;
    QTest::newRow("yahoo") << FT_VCARD_YAHOO;
}

void tst_VCardExporter::perContactNamesWithId()
{
    QFETCH(DATA_FT, type);
    ContactList contacts;
    for (int i = 0; i < 2; ++i) {
        IosContact &c = contacts.add();
        c.id = 7;
        c.firstName = "Jo<h>n";
        c.lastName = "Sm|ith";
        // The phone number, 0 or 1, is the one difference between the two contacts and tells which
        // card ended up in the file.
        addPhone(c, "home", QString::number(i));
    }
    contacts.add().id = 8;
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QCOMPARE(exportTo(contacts, kNoGroups, type, folder, 1), 0);
    // The pattern is id, underscore, first name, space, last name. The space stays when both names
    // are empty, hence "8_ .vcf".
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{"7_John Smith.vcf", "8_ .vcf"}));
    // The second contact of the same id and names replaces the first.
    QCOMPARE(testsupport::readAll(folder + "7_John Smith.vcf"),
             fileStart(type) + cardLead(type) + cardOf(type, contacts.list, contacts.list[1]));
}

void tst_VCardExporter::perContactFullDisk_data()
{
    perContactNamesWithId_data();
}

void tst_VCardExporter::perContactFullDisk()
{
    QFETCH(DATA_FT, type);
    ContactList contacts;
    IosContact &c = contacts.add();
    c.id = 3;
    c.firstName = "Ann";
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // The link has the exact name the card will get, including the space before the missing last
    // name, so the write lands on the full device.
    QVERIFY(QFile::link("/dev/full", folder + "3_Ann .vcf"));
    QCOMPARE(exportTo(contacts, kNoGroups, type, folder, 1), -1);
}

void tst_VCardExporter::perContactCardThatCannotBeCreated_data()
{
    perContactNamesWithId_data();
}

// A folder standing where one card goes: the other cards are still written, but the export
// must not report that every contact was written.
void tst_VCardExporter::perContactCardThatCannotBeCreated()
{
    QFETCH(DATA_FT, type);
    ContactList contacts;
    for (int id : {3, 4}) {
        IosContact &c = contacts.add();
        c.id = id;
        c.firstName = "Ann";
    }
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QVERIFY(QDir().mkdir(folder + "3_Ann .vcf"));
    ProgressLog log;
    QCOMPARE(exportTo(contacts, kNoGroups, type, folder, 1, ProgressLog::record, &log), -1);
    QCOMPARE(testsupport::readAll(folder + "4_Ann .vcf"),
             fileStart(type) + cardLead(type) + cardOf(type, contacts.list, contacts.list[1]));
    // Progress runs to the full count although one card failed, so a caller has to go by the
    // return code, not by the last call.
    QCOMPARE(log.calls, (QList<QPair<int, int>>{{2, 0}, {2, 1}, {2, 2}, {2, 2}}));
}

QTEST_GUILESS_MAIN(tst_VCardExporter)
#include "tst_vcardexporter.moc"
