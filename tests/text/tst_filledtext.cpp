// Translated texts with a placeholder, filled and encoded for a page as QString::arg and
// Utils::htmlEncode would give them.

#include "text/filledtext.h"

#include <QtTest>

class TestFilledText : public QObject
{
    Q_OBJECT

private slots:
    void filled_data();
    void filled();
};

void TestFilledText::filled_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("page");

    QTest::newRow("plain") << "Date: %1" << "2026-01-31 09:30" << "Date: 2026-01-31 09:30";
    QTest::newRow("placeholder first") << "%1 (date)" << "d" << "d (date)";
    QTest::newRow("placeholder alone") << "%1" << "d" << "d";
    QTest::newRow("encoded around and inside") << "<b>%1</b> & more" << "a\"b"
                                               << "&lt;b&gt;a&quot;b&lt;/b&gt; &amp; more";
    // The value goes in as it is and is not searched for placeholders, so the %1%2 it brings along
    // is still there in the page.
    QTest::newRow("placeholder inside a value stays") << "Date: %1" << "%1%2" << "Date: %1%2";
    QTest::newRow("twice") << "%1 and %1" << "x" << "x and x";
    // One call fills only the lowest number present. With %2 and %1 in the pattern the value
    // replaces %1, and %2 is left for a later fill, as QString::arg does.
    QTest::newRow("lowest number filled") << "%2 then %1" << "x" << "%2 then x";
    // Both digits belong to the number: this is placeholder 12, not placeholder 1 followed by a
    // literal 2.
    QTest::newRow("two-digit number") << "on %12" << "x" << "on x";
    QTest::newRow("localized form") << "on %L1" << "x" << "on x";
    // U+00B2 counts as a digit for QChar, so it is read as part of the number and disappears with
    // it.
    QTest::newRow("superscript after it") << QString::fromUtf8("on %1\u00b2") << "x"
                                          << "on x";
}

void TestFilledText::filled()
{
    QFETCH(QString, pattern);
    QFETCH(QString, value);
    QFETCH(QString, page);
    QString out = QStringLiteral("<p>");
    // The text already in out must survive, and its own angle brackets must not be encoded.
    FilledText(pattern).appendEncoded(out, value);
    QCOMPARE(out, QStringLiteral("<p>") + page);
}

QTEST_MAIN(TestFilledText)
#include "tst_filledtext.moc"
