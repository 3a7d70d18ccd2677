/*
 * Checks that PropertyList::parse turns binary and XML property lists into QVariant values and
 * refuses broken ones with an invalid value and a problem text. One binary file is spelled out
 * byte by byte, which tests the parser without a writer. The other binary values go through
 * SyntheticBackup::binaryPlist and back, so they lean on that first case. Several malformed rows
 * take one good file and change a single field.
 */
#include "backup/propertylist.h"
#include "support/syntheticbackup.h"

#include <QDateTime>
#include <QtTest>

// QtTest runs these private slots in order, and calls a slot once for each row that the slot named
// with _data adds.
class TestPropertyList : public QObject
{
    Q_OBJECT

private slots:
    void binaryByHand();
    void xmlValues();
    void binaryValues_data();
    void binaryValues();
    void malformed_data();
    void malformed();
};

// {"IsEncrypted": false} spelled out: header, dict of one pair, key, value, offsets, trailer.
void TestPropertyList::binaryByHand()
{
    QByteArray bytes("bplist00");
    // D1 is a dict of one pair; 01 and 02 are the object numbers of its key and value, looked up
    // in the offset table.
    bytes += QByteArray::fromHex("D10102");
    // 5B marks ASCII text of 11 characters, so the key fills bytes 11 to 22 and the value 08
    // (false) lands at 23.
    bytes += QByteArray::fromHex("5B") + "IsEncrypted";
    bytes += QByteArray::fromHex("08");
    // The table starts at byte 24 and says where objects 0, 1 and 2 begin: 8, 11 (0B) and 23 (17).
    bytes += QByteArray::fromHex("080B17");
    // The trailer: one byte per offset and per reference, 3 objects, object 0 on top, table at 24
    // (18). 24 + 3 + 32 gives 59 bytes.
    bytes += QByteArray::fromHex("000000000000" "01" "01" "0000000000000003" "0000000000000000"
                                 "0000000000000018");
    QCOMPARE(bytes.size(), 59);
    QString problem;
    const QVariant value = PropertyList::parse(bytes, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(value.toMap(), (QVariantMap{{QStringLiteral("IsEncrypted"), false}}));
}

void TestPropertyList::xmlValues()
{
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <key>Device Name</key><string>Ann &amp; Bo</string>\n"
        "  <key>Count</key><integer>-42</integer>\n"
        "  <key>Ratio</key><real>0.5</real>\n"
        "  <key>Yes</key><true/><key>No</key><false/>\n"
        "  <key>When</key><date>2024-03-14T09:26:53Z</date>\n"
        "  <key>Blob</key><data>\n  AAEC\n  /w==\n</data>\n"
        "  <key>List</key><array><string>a</string><dict/></array>\n"
        "</dict></plist>\n";
    QString problem;
    const QVariantMap map = PropertyList::parse(xml, &problem).toMap();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(map.value(QStringLiteral("Device Name")).toString(), QStringLiteral("Ann & Bo"));
    QCOMPARE(map.value(QStringLiteral("Count")).toLongLong(), -42);
    QCOMPARE(map.value(QStringLiteral("Ratio")).toDouble(), 0.5);
    QCOMPARE(map.value(QStringLiteral("Yes")), QVariant(true));
    QCOMPARE(map.value(QStringLiteral("No")), QVariant(false));
    QCOMPARE(map.value(QStringLiteral("When")).toDateTime(), QDateTime(QDate(2024, 3, 14), QTime(9, 26, 53), Qt::UTC));
    // White space inside the data element must be skipped: AAEC gives 00 01 02 and /w== gives FF.
    QCOMPARE(map.value(QStringLiteral("Blob")).toByteArray(), QByteArray::fromHex("000102ff"));
    QCOMPARE(map.value(QStringLiteral("List")).toList().size(), 2);
}

void TestPropertyList::binaryValues_data()
{
    // Cells must have exactly the column's type, hence the QVariant around each value.
    QTest::addColumn<QVariant>("value");
    // 23 characters: a marker's low four bits hold counts up to 14, so this count needs an integer
    // of its own.
    QTest::newRow("text over fifteen") << QVariant(QStringLiteral("Product Version is long"));
    QTest::newRow("UTF-16 text") << QVariant(QStringLiteral("Anne\u2019s iPhone \U0001F600"));
    QTest::newRow("negative integer") << QVariant(qint64(-5));
    QTest::newRow("date") << QVariant(QDateTime(QDate(2024, 3, 14), QTime(9, 26, 53), Qt::UTC));
    // The length is given because the leading zero byte would otherwise end the string at once.
    QTest::newRow("data") << QVariant(QByteArray("\x00\x01\xff", 3));
    QTest::newRow("nested") << QVariant(QVariantMap{{QStringLiteral("Lockdown"),
                                                     QVariantMap{{QStringLiteral("ProductVersion"), QStringLiteral("9.3.5")}}},
                                                    {QStringLiteral("List"), QVariantList{true, 1.5}}});
}

// The values come back as written (the writer is the test's, checked by the hand-made case).
void TestPropertyList::binaryValues()
{
    QFETCH(QVariant, value);
    const QVariantMap wrapped{{QStringLiteral("v"), value}};
    QString problem;
    const QVariant read = PropertyList::parse(SyntheticBackup::binaryPlist(wrapped), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(read.toMap().value(QStringLiteral("v")), value);
}

void TestPropertyList::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray good("bplist00");
    good += QByteArray::fromHex("D101025B") + "IsEncrypted" + QByteArray::fromHex("08080B17");
    good += QByteArray::fromHex("00000000000001010000000000000003000000000000000000000000000000" "18");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated") << good.left(40);
    QTest::newRow("unknown version") << QByteArray("bplist15") + good.mid(8);
    QByteArray badTop = good;
    // The last byte of the top object's number: 7, where the file has objects 0 to 2.
    badTop[59 - 9] = char(7);
    QTest::newRow("top object past the count") << badTop;
    QByteArray badTable = good;
    // The file's last byte is the low byte of the table's position: 127 in a file of 59 bytes.
    badTable[58] = char(0x7F);
    QTest::newRow("offset table past the end") << badTable;
    QByteArray badOffset = good;
    // Byte 24 is the table's first entry, so object 0 is now said to start at 112.
    badOffset[24] = char(0x70);
    QTest::newRow("object offset in the table") << badOffset;
    // A dict whose value refers to the dict itself.
    QByteArray loop("bplist00");
    // The pair's key is object 1, the text "a", and its value is object 0, the dict at byte 8.
    // Following it without a check would never end.
    loop += QByteArray::fromHex("D10100" "5161" "080B");
    loop += QByteArray::fromHex("000000000000" "0101" "0000000000000002" "0000000000000000" "000000000000000D");
    QTest::newRow("dict refers to itself") << loop;
    QByteArray hugeCount("bplist00");
    // AF is an array whose count follows as an integer; 13 announces eight bytes, here all FF,
    // which is 2^64 - 1 unsigned or -1 signed.
    hugeCount += QByteArray::fromHex("AF13FFFFFFFFFFFFFFFF");
    hugeCount += QByteArray::fromHex("08");
    hugeCount += QByteArray::fromHex("00000000000001010000000000000001000000000000000000000000000000" "12");
    QTest::newRow("count beyond the file") << hugeCount;
    QTest::newRow("XML not a plist") << QByteArray("<html><body/></html>");
    QTest::newRow("XML cut short") << QByteArray("<plist><dict><key>a</key><string>b");
    QTest::newRow("XML value without key") << QByteArray("<plist><dict><string>b</string></dict></plist>");
    QTest::newRow("XML unknown element") << QByteArray("<plist><thing/></plist>");
    QByteArray deep("<plist>");
    for (int i = 0; i < 200; ++i)
        deep += "<array>";
    QTest::newRow("XML nested too deep") << deep;
}

void TestPropertyList::malformed()
{
    QFETCH(QByteArray, bytes);
    QString problem;
    const QVariant value = PropertyList::parse(bytes, &problem);
    QVERIFY(!value.isValid());
    QVERIFY(!problem.isEmpty());
}

QTEST_GUILESS_MAIN(TestPropertyList)
#include "tst_propertylist.moc"
