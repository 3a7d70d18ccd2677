// Each dialect writes the same text alike wherever it is written: appended, copied, or
// encoded straight into a sink, on the fast path and the portable one.

#include "text/textappender.h"
#include "text/textsink.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Rows carry the dialect as a number because check() takes it as a template argument, fixed at
// compile time. writing() maps the number back, so a new value needs a case there, or its rows
// would pass without comparing anything.
enum Which { HtmlText, HtmlLines, HtmlAttribute, CsvCell, CsvGeneric, Rfc4180, LineFeeds, FixedCell,
             VcardLineBreaks, VcardSeparators, VcardText, IcalendarText };

// Compares four ways of writing one text with the same expected string. A failed comparison
// returns from here, so the ways after it are not tried for that row.
template <const Dialect &D>
void check(const QString &text, const QString &written)
{
    QCOMPARE(TextAppender::escape<D>(text), written);

    // The bar stands for text already present, which appending must keep.
    QString appended = QStringLiteral("|");
    TextAppender(appended).escaped<D>(text);
    QCOMPARE(appended, QLatin1Char('|') + written);

    // room() sizes the buffer from the text's length; the extra unit keeps the vector from being
    // empty even when that size is 0.
    std::vector<char16_t> room(size_t(D.room(text.size())) + 1);
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    // The returned pointer is one past the last unit written, so the length comes from the
    // difference and no terminator is needed.
    const char16_t *end = DialectScan::into<D, UnitScan::Path::Portable>(room.data(), units, text.size());
    QCOMPARE(QString::fromUtf16(room.data(), int(end - room.data())), written);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the sink before bytes is compared, so anything it still held
        // has been written out.
        TextSink sink(&buffer);
        sink.escaped<D>(text);
    }
    QCOMPARE(QString::fromUtf8(bytes), written);
}

} // namespace

class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    void writing_data();
    void writing();
};

void TestDialect::writing_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("html text") << int(HtmlText) << "a<b>&\"c'" << "a&lt;b&gt;&amp;&quot;c'";
    // A carriage return with its line feed gives one break, while two line feeds in a row give
    // two.
    QTest::newRow("html lines") << int(HtmlLines) << "a<b>\nc\r\nd\re\n\n&\"" << "a&lt;b&gt;<br />c<br />d<br />e<br /><br />&amp;&quot;";
    // Here the carriage return has no following unit to look at, and must still become a break.
    QTest::newRow("html lines, a carriage return last") << int(HtmlLines) << "long enough plain text\r" << "long enough plain text<br />";
    QTest::newRow("html attribute") << int(HtmlAttribute) << "a<b>&\"c'"
                                    << "a&lt;b&gt;&amp;&quot;c&#39;";
    QTest::newRow("html plain") << int(HtmlText) << "plain text, long enough" << "plain text, long enough";
    QTest::newRow("csv cell plain") << int(CsvCell) << "plain" << "plain";
    QTest::newRow("csv cell tab") << int(CsvCell) << "a\tb" << "\"a\tb\"";
    QTest::newRow("csv cell quote") << int(CsvCell) << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    // Unlike in the csv cell rows, a tab alone does not bring quotes around the text.
    QTest::newRow("csv generic tab stays bare") << int(CsvGeneric) << "a\tb" << "a\tb";
    QTest::newRow("csv generic carriage return") << int(CsvGeneric) << "a\rb" << "\"a\rb\"";
    // This dialect quotes even an empty field, so nothing becomes a pair of quotes.
    QTest::newRow("rfc 4180 empty") << int(Rfc4180) << "" << "\"\"";
    QTest::newRow("rfc 4180 quotes") << int(Rfc4180) << "\"x\"" << "\"\"\"x\"\"\"";
    // Only the line feed is replaced, by a backslash and an n; carriage returns stay, even beside
    // it.
    QTest::newRow("line feeds") << int(LineFeeds) << "a\nb\r\nc\r" << "a\\nb\r\\nc\r";
    // One quote becomes four, and no quotes are put around the whole.
    QTest::newRow("fixed cell") << int(FixedCell) << "a\"b\nc" << "a\"\"\"\"b\\nc";
    QTest::newRow("vcard line breaks") << int(VcardLineBreaks) << "a\r\nb\rc\nd;e,f\\"
                                       << "a\\nb\\nc\\nd;e,f\\";
    // Semicolon and comma gain a backslash, but the backslash at the end stays single; the vcard
    // text row doubles it.
    QTest::newRow("vcard separators") << int(VcardSeparators) << "a\r\nd;e,f\\"
                                      << "a\\nd\\;e\\,f\\";
    QTest::newRow("vcard text") << int(VcardText) << "a\r\nd;e,f\\" << "a\\nd\\;e\\,f\\\\";
    QTest::newRow("icalendar text") << int(IcalendarText) << "a\r\nb\nc\rd;e,f\\"
                                    << "a\\nb\\nc\\nd\\;e\\,f\\\\";
    // The emoji takes two UTF-16 units, which must stay together in all four ways of writing.
    QTest::newRow("non-ASCII kept") << int(HtmlText) << QString::fromUtf8("caf\u00e9 & \U0001F600")
                                    << QString::fromUtf8("caf\u00e9 &amp; \U0001F600");
}

void TestDialect::writing()
{
    QFETCH(int, dialect);
    QFETCH(QString, text);
    QFETCH(QString, written);
    switch (Which(dialect)) {
    case HtmlText: check<Dialects::htmlText>(text, written); break;
    case HtmlLines: check<Dialects::htmlLines>(text, written); break;
    case HtmlAttribute: check<Dialects::htmlAttribute>(text, written); break;
    case CsvCell: check<Dialects::csvCell>(text, written); break;
    case CsvGeneric: check<Dialects::csvGeneric>(text, written); break;
    case Rfc4180: check<Dialects::rfc4180Field>(text, written); break;
    case LineFeeds: check<Dialects::lineFeeds>(text, written); break;
    case FixedCell: check<Dialects::fixedCell>(text, written); break;
    case VcardLineBreaks: check<Dialects::vcardLineBreaks>(text, written); break;
    case VcardSeparators: check<Dialects::vcardSeparators>(text, written); break;
    case VcardText: check<Dialects::vcardText>(text, written); break;
    case IcalendarText: check<Dialects::icalendarText>(text, written); break;
    }
}

QTEST_APPLESS_MAIN(TestDialect)
#include "tst_dialect.moc"
