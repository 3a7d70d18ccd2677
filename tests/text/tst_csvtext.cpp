// Record texts as cells of the tab-separated documents: quoted when they hold a comma, quote,
// tab or line break, whatever its position, with inner quotes doubled.

#include "text/csvtext.h"

#include <QtTest>

class TestCsvText : public QObject
{
    Q_OBJECT

private slots:
    void encoding_data();
    void encoding();
};

void TestCsvText::encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("short plain") << "abc" << "abc";
    QTest::newRow("long plain") << "a plain sentence of some length" << "a plain sentence of some length";
    QTest::newRow("comma first") << ",abcdefghijk" << "\",abcdefghijk\"";
    QTest::newRow("tab eighth") << "abcdefg\thijk" << "\"abcdefg\thijk\"";
    QTest::newRow("line feed ninth") << "abcdefgh\nijk" << "\"abcdefgh\nijk\"";
    QTest::newRow("carriage return last") << "abcdefghijklmnop\r" << "\"abcdefghijklmnop\r\"";
    QTest::newRow("quotes at both edges") << "\"abc\"" << "\"\"\"abc\"\"\"";
    QTest::newRow("quotes side by side") << "a\"\"b" << "\"a\"\"\"\"b\"";
    QTest::newRow("lone quote") << "\"" << "\"\"\"\"";
    QTest::newRow("quote past the first eight") << "0123456789say \"hi\""
                                                << "\"0123456789say \"\"hi\"\"\"";
    QTest::newRow("apostrophe and semicolon stay") << "it's; ok" << "it's; ok";
    QTest::newRow("non-ASCII around a comma")
        << QString::fromUtf8("caf\u00e9 \U0001F600,\U0001F600 \u4e2d\u6587")
        << QString::fromUtf8("\"caf\u00e9 \U0001F600,\U0001F600 \u4e2d\u6587\"");
    // Units whose low byte is a special character are not that character.
    QTest::newRow("look-alike units") << QString::fromUtf8("\u012c\u0122\u0109\u010a\u010d\u2022")
                                      << QString::fromUtf8("\u012c\u0122\u0109\u010a\u010d\u2022");
}

void TestCsvText::encoding()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    // Appending keeps what the text held before.
    QString out = QStringLiteral("x\t");
    CsvText::appendEncoded(out, text);
    QCOMPARE(out, QStringLiteral("x\t") + cell);
}

QTEST_APPLESS_MAIN(TestCsvText)
#include "tst_csvtext.moc"
