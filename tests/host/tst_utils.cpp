/*
 * Checks four text helpers from Utils against tables of input and expected output. Each test slot
 * has a partner whose name ends in _data: Qt Test runs the partner first to build the rows, then
 * calls the test slot once per row, where QFETCH picks up the columns by name. Column names and
 * types must therefore agree between the two. The rows share no state, so they can be added or
 * removed singly.
 */
#include "host/utils.h"

#include <QtTest>

class TestUtils : public QObject
{
    Q_OBJECT

private slots:
    void csvEncode_data();
    void csvEncode();
    void htmlEncode_data();
    void htmlEncode();
    void safeFileName_data();
    void safeFileName();
    void fittedFileName_data();
    void fittedFileName();
};

void TestUtils::csvEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("plain") << "abc" << "abc";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("spaces stay bare") << " a b " << " a b ";
    QTest::newRow("semicolon stays bare") << "a;b" << "a;b";
    QTest::newRow("comma") << "a,b" << "\"a,b\"";
    QTest::newRow("quote doubled") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
    QTest::newRow("tab") << "a\tb" << "\"a\tb\"";
    // The quote is doubled, and the enclosing pair makes four.
    QTest::newRow("only a quote") << "\"" << "\"\"\"\"";
    QTest::newRow("non-ASCII") << QString::fromUtf8("café, 中文") << QString::fromUtf8("\"café, 中文\"");
}

void TestUtils::csvEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(Utils::csvEncode(text), cell);
}

void TestUtils::htmlEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("plain") << "abc" << "abc";
    QTest::newRow("all four") << "<a href=\"x\">&</a>" << "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;";
    // An ampersand is escaped even where it already begins an entity, so text that is encoded
    // twice comes out changed twice.
    QTest::newRow("entity is escaped again") << "&amp;" << "&amp;amp;";
    QTest::newRow("apostrophe and line feed stay") << "it's\nok" << "it's\nok";
    QTest::newRow("non-ASCII stays") << QString::fromUtf8("עברית 😄") << QString::fromUtf8("עברית 😄");
}

void TestUtils::htmlEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(Utils::htmlEncode(text), html);
}

void TestUtils::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "report 2026.txt" << "report 2026.txt";
    QTest::newRow("every forbidden character") << "a\\b/c:d*e?f\"g<h>i|j" << "abcdefghij";
    // The literal is split after \x01 because d is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc\x01" "d\x7f") << "abcd";
    QTest::newRow("path climbing") << "../../etc/passwd" << "....etcpasswd";
    QTest::newRow("dot") << "." << "_";
    QTest::newRow("dot dot") << ".." << "_";
    QTest::newRow("dots after cleaning") << "/./" << "_";
    // The check for dot names comes after the forbidden characters are gone: .:. loses its colon,
    // leaves .. and so becomes _.
    QTest::newRow("dot dot after cleaning") << ".:." << "_";
    QTest::newRow("empty") << "" << "_";
    QTest::newRow("nothing left") << "???" << "_";
    QTest::newRow("three dots are a name") << "..." << "...";
    QTest::newRow("non-ASCII stays") << QString::fromUtf8("Café: 中文") << QString::fromUtf8("Café 中文");
}

void TestUtils::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(Utils::safeFileName(name), safe);
}

void TestUtils::fittedFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("fitted");
    const QString a(300, QLatin1Char('a'));
    const QString accented = QString(300, QChar(0xe9));               // two bytes each
    QString faces;                                                    // four bytes, two units each
    QString marks;                                                    // "e" and U+0301: three bytes
    for (int i = 0; i < 100; ++i) {
        faces += QStringLiteral("\U0001F600");
        marks += QStringLiteral("e\u0301");
    }
    QTest::newRow("short") << "Ann Lee" << ".vcf" << 255 << "Ann Lee.vcf";
    QTest::newRow("exactly 255 bytes") << a.left(251) << ".vcf" << 255 << a.left(251) + ".vcf";
    QTest::newRow("300 letters") << a << ".vcf" << 255 << a.left(251) + ".vcf";
    // The suffix leaves 251 bytes; 125 letters take 250, and a 126th would need 252.
    QTest::newRow("two-byte letters") << accented << ".vcf" << 255 << accented.left(125) + ".vcf";
    // 62 faces take 248 of the 251 bytes. That is 124 in left(), which counts UTF-16 units.
    QTest::newRow("emoji kept whole") << faces << ".png" << 255 << faces.left(124) + ".png";
    // 83 pairs take 249 bytes. A bare e would still fit in the two bytes left, but not with its
    // accent, so the pair goes as a whole.
    QTest::newRow("accent kept with its letter") << marks << ".vcf" << 255 << marks.left(166) + ".vcf";
    // The letters and the blank fill the 251 bytes exactly, but the blank would then stand right
    // before the suffix, so it is dropped too.
    QTest::newRow("blank at the cut dropped") << a.left(250) + " " + a.left(50) << ".vcf" << 255 << a.left(250) + ".vcf";
    QTest::newRow("number kept") << a << "_12.vcf" << 255 << a.left(248) + "_12.vcf";
    QTest::newRow("smaller limit") << "Conversation" << "" << 4 << "Conv";
}

void TestUtils::fittedFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(int, maxBytes);
    QFETCH(QString, fitted);
    const QString result = Utils::fittedFileName(name, suffix, maxBytes);
    QCOMPARE(result, fitted);
    // The limit is in bytes, while QString::size() counts UTF-16 units, so the UTF-8 form is
    // measured.
    QVERIFY(result.toUtf8().size() <= maxBytes);
}

QTEST_APPLESS_MAIN(TestUtils)
#include "tst_utils.moc"
