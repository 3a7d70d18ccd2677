// Record texts encoded for pages: the four entities everywhere, the apostrophe in attributes,
// whatever the position of the character to encode.

#include "text/htmltext.h"

#include <QtTest>

class TestHtmlText : public QObject
{
    Q_OBJECT

private slots:
    void encoding_data();
    void encoding();
    void plainTextSharesItsData();
};

void TestHtmlText::encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("attribute");

    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("short plain") << "abc" << "abc" << "abc";
    QTest::newRow("long plain") << "a plain sentence of some length" << "a plain sentence of some length"
                                << "a plain sentence of some length";
    // The only row where all five characters meet. The apostrophe stays as it is in running text
    // and becomes &#39; in an attribute, so the two expected columns differ in their last
    // character alone.
    QTest::newRow("each one") << "&<>\"'" << "&amp;&lt;&gt;&quot;'" << "&amp;&lt;&gt;&quot;&#39;";
    QTest::newRow("first unit") << "<abcdefghijk" << "&lt;abcdefghijk" << "&lt;abcdefghijk";
    // Seven letters come before the mark here and eight in the next row, which puts it on either
    // side of an eight-unit boundary.
    QTest::newRow("eighth unit") << "abcdefg&hijk" << "abcdefg&amp;hijk" << "abcdefg&amp;hijk";
    QTest::newRow("ninth unit") << "abcdefgh>ijk" << "abcdefgh&gt;ijk" << "abcdefgh&gt;ijk";
    QTest::newRow("last unit") << "abcdefghijklmnop\"" << "abcdefghijklmnop&quot;"
                               << "abcdefghijklmnop&quot;";
    QTest::newRow("apostrophe past the first eight") << "0123456789it's" << "0123456789it's"
                                                     << "0123456789it&#39;s";
    QTest::newRow("query string") << "http://x.org/?a=1&b='2'&c=3"
                                  << "http://x.org/?a=1&amp;b='2'&amp;c=3"
                                  << "http://x.org/?a=1&amp;b=&#39;2&#39;&amp;c=3";
    // Encoding does not recognise entities that are already there: the ampersand of &amp; is
    // encoded again, so a text must pass through once only.
    QTest::newRow("entity encoded again") << "&amp;" << "&amp;amp;" << "&amp;amp;";
    // The marks stand directly beside surrogate pairs, whose two halves must come through together
    // and unchanged.
    QTest::newRow("non-ASCII around a mark")
        << QString::fromUtf8("caf\u00e9 \U0001F600<\U0001F600> \u4e2d\u6587 ok")
        << QString::fromUtf8("caf\u00e9 \U0001F600&lt;\U0001F600&gt; \u4e2d\u6587 ok")
        << QString::fromUtf8("caf\u00e9 \U0001F600&lt;\U0001F600&gt; \u4e2d\u6587 ok");
    // Units whose low byte is a special character are not that character.
    QTest::newRow("look-alike units") << QString::fromUtf8("\u0126\u013c\u0122\u0127\u2026\u263c")
                                      << QString::fromUtf8("\u0126\u013c\u0122\u0127\u2026\u263c")
                                      << QString::fromUtf8("\u0126\u013c\u0122\u0127\u2026\u263c");
}

void TestHtmlText::encoding()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QFETCH(QString, attribute);

    QCOMPARE(HtmlText::attribute(text), attribute);
    QCOMPARE(HtmlText::encoded(text), encoded);
    // Appending keeps what the text held before.
    QString out = QStringLiteral("x>");
    HtmlText::appendEncoded(out, text);
    QCOMPARE(out, QStringLiteral("x>") + encoded);
    // The apostrophe already in out must stay bare: only the appended text is encoded, not what
    // stood before it.
    out = QStringLiteral("y'");
    HtmlText::appendAttribute(out, text);
    QCOMPARE(out, QStringLiteral("y'") + attribute);
}

void TestHtmlText::plainTextSharesItsData()
{
    const QString text = QStringLiteral("nothing to encode here at all");
    // The two constData() results are compared as pointers, not as text. Equal pointers mean the
    // result shares the buffer of the argument, so a text with nothing to encode costs no copy. A
    // result that was rebuilt with equal characters would fail here.
    QCOMPARE(HtmlText::attribute(text).constData(), text.constData());
    QCOMPARE(HtmlText::encoded(text).constData(), text.constData());
}

QTEST_MAIN(TestHtmlText)
#include "tst_htmltext.moc"
