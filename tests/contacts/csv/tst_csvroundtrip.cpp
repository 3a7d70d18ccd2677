/*
 * Writes the sample contacts to a generic CSV file, reads them back and compares each pair as
 * described text, which makes a mismatch readable. The same group map goes to the exporter and the
 * importer, so that group names can be turned back into ids. Contacts are matched by position, so
 * the file has to keep their order.
 */
#include "contactdescription.h"
#include "samplecontacts.h"

#include "frame/dataexporter.h"
#include "frame/dataimporter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace samplecontacts;

namespace {

// Values that need every part of the quoting: commas, quotes, doubled quotes, line breaks.
IosContact *awkward()
{
    auto c = new IosContact();
    c->firstName = QStringLiteral("O\"Brien, \"Pat\"");
    c->lastName = QStringLiteral("5\"\" floppy");
    // Nothing but two quotes: the value must come back as it is and not as an empty cell.
    c->company = QStringLiteral("\"\"");
    // Mixes CR LF with a bare line feed and ends in a line break; each must survive unchanged,
    // without being normalised or trimmed.
    c->notes = QStringLiteral("line 1\r\nline 2\n\"quoted\", and more\n");
    c->birthday = day(2000, 2, 29);
    c->phones = {phone("other", "+1 555 0199", "Boat, \"big\"")};
    c->emails = {email("home", "a,b@example.org")};
    c->addresses = {address("home", "1 \"Main\" St\nFlat 2", "Spring,field", "IL", "62701",
                            "USA")};
    c->urls = {simple(IosContactProperty::CategoryUrl, "work", "https://x.example/?a=1,2")};
    c->groupIds = {1};
    return c;
}

} // namespace

class tst_CsvRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void genericLayoutGivesBackEveryMember();
};

// The generic file carries every member but the related names, the photo and the middle-name
// reading; an account's Type cell shows its standard label.
void tst_CsvRoundTrip::genericLayoutGivesBackEveryMember()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("contacts.csv"));
    QList<const IosContact *> contacts = all();
    // Index 2 lies between ann and the blank contact, so the blank one stays last.
    contacts.insert(2, awkward());
    const QMap<QString, qint64> groupMap = groups();
    DataExporter exporter(contacts, groupMap);
    QCOMPARE(exporter.export2(path, FT_CSV, 2), 0);

    QList<IosContact *> read;
    DataImporter importer(path, groupMap);
    QCOMPARE(importer.import(read, FT_CSV, 0), contacts.size());
    for (int i = 0; i < contacts.size(); ++i) {
        // The expected contact has to lose what the file does not carry before it is described.
        // The entries are deleted before the list is cleared, because clearing a list of pointers
        // frees none of them.
        IosContact *expected = const_cast<IosContact *>(contacts.at(i));
        qDeleteAll(expected->relatedNames);
        expected->relatedNames.clear();
        QCOMPARE(contactdescription::describe(*read.at(i)),
                 contactdescription::describe(*expected));
    }
    qDeleteAll(read);
    qDeleteAll(contacts);
}

QTEST_APPLESS_MAIN(tst_CsvRoundTrip)
#include "tst_csvroundtrip.moc"
