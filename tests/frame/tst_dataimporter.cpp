/*
 * Tests the parts of DataImporter that do not depend on a particular reader. Format codes without
 * a reader must yield no contacts and leave the source file alone, and the source path and group
 * map must be returned as they were set.
 */
#include "frame/dataimporter.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

class TestDataImporter : public QObject
{
    Q_OBJECT

private slots:
    void unhandledCodeReadsNothing_data();
    void unhandledCodeReadsNothing();
    void sourceAndGroups();
};

void TestDataImporter::unhandledCodeReadsNothing_data()
{
    QTest::addColumn<int>("code");
    // Named formats and bare numbers are mixed as ints, and each row is named after its number.
    for (int code : {int(FT_HTML), int(FT_TXT), int(FT_CSV_HOTMAIL), int(FT_CSV_OUTLOOK),
                     int(FT_CSV_AOL), int(FT_VCARD_YAHOO), int(FT_VCARD_GMAIL), int(FT_ICS), 0,
                     11})
        QTest::addRow("%d", code) << code;
}

void TestDataImporter::unhandledCodeReadsNothing()
{
    QFETCH(int, code);
    // A file every reader would accept: the code alone decides that nothing is read.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("contacts.csv"));
    // The bytes hold a CSV table followed by a vCard, so an empty result cannot be blamed on the
    // content.
    const QByteArray bytes("\xEF\xBB\xBF\"FirstName\",\"LastName\"\nAnn,Lee\n"
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n");
    QVERIFY(testsupport::writeAll(path, bytes));

    const QMap<QString, qint64> groups;
    DataImporter entry(path, groups);
    QList<IosContact *> contacts;
    // An unhandled code returns 0, meaning no contacts, whereas the exporter's test expects -1 in
    // that case.
    QCOMPARE(entry.import(contacts, DATA_FT(code), 0), 0);
    QVERIFY(contacts.isEmpty());
    QCOMPARE(testsupport::readAll(path), bytes);
}

void TestDataImporter::sourceAndGroups()
{
    const QMap<QString, qint64> groups{{QStringLiteral("Friends"), 4}};
    DataImporter entry(QStringLiteral("a.csv"), groups);
    QCOMPARE(entry.srcFile(), QStringLiteral("a.csv"));
    entry.setSrcFile(QStringLiteral("b.vcf"));
    QCOMPARE(entry.srcFile(), QStringLiteral("b.vcf"));
    QMap<QString, qint64> copy = entry.getMapGroupId();
    QCOMPARE(copy, groups);
    // Clearing the returned map must not empty the importer's own.
    copy.clear();
    QCOMPARE(entry.getMapGroupId(), groups);
}

QTEST_GUILESS_MAIN(TestDataImporter)
#include "tst_dataimporter.moc"
