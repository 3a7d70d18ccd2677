// Rows written through room made once: the text ends after the last piece, whatever room was
// asked for, and encoded pieces match the encoders that append.

#include "text/htmltext.h"
#include "text/textappender.h"

#include <QtTest>

class TestTextAppender : public QObject
{
    Q_OBJECT

private slots:
    void pieces_data();
    void pieces();
    void nothingPut();
    void farPastAnyGuess_data();
    void farPastAnyGuess();
};

void TestTextAppender::pieces_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << "" << "abc" << "<td>abc&nbsp;</td><a href='abc'>";
    QTest::newRow("after earlier text") << "<tr>" << "x" << "<tr><td>x&nbsp;</td><a href='x'>";
    QTest::newRow("every entity") << "" << "&<>\"'"
                                  << "<td>&amp;&lt;&gt;&quot;'&nbsp;</td>"
                                     "<a href='&amp;&lt;&gt;&quot;&#39;'>";
    // A quote grows from one unit to the six of &quot;, so four quotes need 24 units. Room
    // reckoned from the length of the cell alone would be too small.
    QTest::newRow("only quotes fill the room") << "" << "\"\"\"\""
                                               << "<td>&quot;&quot;&quot;&quot;&nbsp;</td>"
                                                  "<a href='&quot;&quot;&quot;&quot;'>";
    QTest::newRow("non-ASCII") << "" << QString::fromUtf8("caf\u00e9 \U0001F600")
                               << QString::fromUtf8("<td>caf\u00e9 \U0001F600&nbsp;</td>"
                                                    "<a href='caf\u00e9 \U0001F600'>");
    // An empty cell still gets the markup around it, and the encoders add nothing.
    QTest::newRow("empty cell") << "" << "" << "<td>&nbsp;</td><a href=''>";
}

void TestTextAppender::pieces()
{
    QFETCH(QString, before);
    QFETCH(QString, cell);
    QFETCH(QString, text);
    QString out = before;
    {
        // The inner block ends the appender's life before out is compared; until then out may
        // still hold room that no piece has filled.
        TextAppender row(out);
        row << "<td>";
        row.escaped<Dialects::htmlText>(cell);
        row << QStringLiteral("&nbsp;</td>");
        row << "<a href='";
        // The same cell goes in a second time as an attribute, so one row of the table checks both
        // dialects, and an apostrophe comes out differently in each.
        row.escaped<Dialects::htmlAttribute>(cell);
        row << "'>";
    }
    QCOMPARE(out, text);
}

void TestTextAppender::nothingPut()
{
    QString out = QStringLiteral("kept");
    {
        // Room for 1000 units is asked for and none of it used. The text must return to its four
        // units, with no filler left at the end.
        TextAppender row(out, 1000);
    }
    QCOMPARE(out, QStringLiteral("kept"));
}

void TestTextAppender::farPastAnyGuess_data()
{
    QTest::addColumn<int>("room");
    QTest::newRow("no room asked for") << 0;
    QTest::newRow("room for a short row") << 64;
}

void TestTextAppender::farPastAnyGuess()
{
    // Megabytes of a record text in which every other unit needs an entity.
    QFETCH(int, room);
    // About a million repeats of four units. Each repeat encodes to 1 + 6 + 1 + 5 = 13 units, so a
    // record of 4,194,304 units becomes 13,631,488, far beyond either room value.
    const int repeats = 1 << 20;
    const QString record = QStringLiteral("a\"b&").repeated(repeats);
    const QString encoded = QStringLiteral("a&quot;b&amp;").repeated(repeats);
    QString out = QStringLiteral("<td>");
    {
        TextAppender row(out, room);
        // Three rounds make the text outgrow its room again after it has already grown, with
        // earlier pieces that must be kept.
        for (int i = 0; i < 3; ++i) {
            row.escaped<Dialects::htmlText>(record);
            row << "</td><td>";
        }
    }
    // Four units for the opening <td>, then for each round the encoded record and the nine units
    // of </td><td>. The size is checked first because it fails with a short message, unlike the
    // texts below.
    QCOMPARE(out.size(), 4 + 3 * (encoded.size() + 9));
    QCOMPARE(out, QStringLiteral("<td>") + encoded + QStringLiteral("</td><td>") + encoded
                 + QStringLiteral("</td><td>") + encoded + QStringLiteral("</td><td>"));

    // This appender is built without a target and holds its own text, which take() hands over at
    // the end.
    TextAppender own(room);
    own << "x";
    own.escaped<Dialects::htmlAttribute>(QString(3 << 20, QLatin1Char('\'')));
    QCOMPARE(own.take(), QLatin1Char('x') + QStringLiteral("&#39;").repeated(3 << 20));
}

QTEST_MAIN(TestTextAppender)
#include "tst_textappender.moc"
