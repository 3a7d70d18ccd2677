// Web and mail addresses in message text as links, every other scheme as text, line breaks
// kept, everything escaped.

#include "text/textappender.h"
#include "text/textlinks.h"

#include <QtTest>

// Each row pairs a message text with the exact HTML expected, so both where a link begins and ends
// and how its parts are escaped are checked.
class TestTextLinks : public QObject
{
    Q_OBJECT

private slots:
    void write_data();
    void write();
};

void TestTextLinks::write_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    QTest::newRow("plain") << "see you" << "see you";
    QTest::newRow("markup") << "a<b & \"c\">" << "a&lt;b &amp; &quot;c&quot;&gt;";
    QTest::newRow("line breaks") << "one\ntwo\r\nthree\rfour\n" << "one<br />two<br />three<br />four<br />";
    // The final full stop stays outside the link, while those inside the address remain. The
    // ampersand is escaped in both the href and the visible text.
    QTest::newRow("web address ending a sentence")
        << "go to https://example.org/a?b=1&c=2."
        << "go to <a href=\"https://example.org/a?b=1&amp;c=2\" rel=\"noopener\">https://example.org/a?b=1&amp;c=2</a>.";
    QTest::newRow("scheme in capitals") << "HTTP://X.ORG" << "<a href=\"HTTP://X.ORG\" rel=\"noopener\">HTTP://X.ORG</a>";
    QTest::newRow("mail address") << "write to mailto:ann@example.org, please"
                                  << "write to <a href=\"mailto:ann@example.org\" rel=\"noopener\">mailto:ann@example.org</a>, please";
    QTest::newRow("two addresses and lines")
        << "http://a.org\nand https://b.org/x"
        << "<a href=\"http://a.org\" rel=\"noopener\">http://a.org</a><br />and "
           "<a href=\"https://b.org/x\" rel=\"noopener\">https://b.org/x</a>";
    // The apostrophe is escaped in the href but stays bare in the visible text, as the two are
    // escaped differently.
    QTest::newRow("apostrophe inside") << "http://x.org/it's" << "<a href=\"http://x.org/it&#39;s\" rel=\"noopener\">http://x.org/it's</a>";
    // In a_(b)) the first closing bracket pairs with the one opened inside the address and belongs
    // to it; the second has no partner there and stays outside.
    QTest::newRow("brackets") << "(see http://x.org/a_(b)) [http://y.org]"
                              << "(see <a href=\"http://x.org/a_(b)\" rel=\"noopener\">http://x.org/a_(b)</a>) "
                                 "[<a href=\"http://y.org\" rel=\"noopener\">http://y.org</a>]";
    QTest::newRow("ends at a quote or a bracket")
        << "\"http://x.org/\"<script>" << "&quot;<a href=\"http://x.org/\" rel=\"noopener\">http://x.org/</a>&quot;&lt;script&gt;";
    QTest::newRow("javascript stays text") << "javascript:alert(document.cookie)" << "javascript:alert(document.cookie)";
    // The colon before http lets a link start there, whereas the letter in xhttp below prevents
    // one.
    QTest::newRow("javascript holding an address")
        << "javascript:http://x.org" << "javascript:<a href=\"http://x.org\" rel=\"noopener\">http://x.org</a>";
    QTest::newRow("other schemes") << "ftp://x.org file:///etc/passwd data:text/html,<b>x</b> tel:+1555"
                                   << "ftp://x.org file:///etc/passwd data:text/html,&lt;b&gt;x&lt;/b&gt; tel:+1555";
    QTest::newRow("inside a word") << "xhttp://a.org" << "xhttp://a.org";
    QTest::newRow("nothing after the scheme") << "http:// and https:///x and mailto: and http:" << "http:// and https:///x and mailto: and http:";
    // Dropping the trailing full stops leaves nothing after the scheme, so the whole stays text.
    QTest::newRow("only punctuation after") << "http://..." << "http://...";
}

void TestTextLinks::write()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QString out;
    {
        // The appender's scope ends before out is compared, so the comparison sees the finished
        // string.
        TextAppender appender(out);
        TextLinks::write(appender, text);
    }
    QCOMPARE(out, html);
}

QTEST_APPLESS_MAIN(TestTextLinks)
#include "tst_textlinks.moc"
