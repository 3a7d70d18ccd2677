/*
 * Sends strings through TextSink into a memory buffer and compares the bytes that arrive. One
 * group of tests takes its expected bytes from QTextStream, fed with the same pieces, codec and
 * byte order mark setting; another uses bytes written out by hand, so that the two checks do not
 * lean on each other. The remaining tests cover Latin-1 input, the byte order mark, quoted fields
 * and a device that refuses data. The sink collects text before writing it, so each test flushes
 * before it looks at the bytes.
 */
#include "text/textsink.h"

#include <QBuffer>
#include <QFile>
#include <QTextCodec>
#include <QTextStream>
#include <QtTest>

// The sink must write exactly the bytes Qt's stream writes, so every file keeps its bytes when a
// writer moves from one to the other; the stream is the reference here.
class TextSinkTest : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesAsTextStream_data();
    void sameBytesAsTextStream();
    void handWorkedBytes_data();
    void handWorkedBytes();
    void latin1Bytes_data();
    void latin1Bytes();
    void markOnlyBeforeText();
    void enclosedField_data();
    void enclosedField();
    void enclosedFieldAfterOtherText();
    void writeErrorIsReported();
};

namespace {

// Gives the reference bytes. Codec and mark are set before the first piece, since they must apply
// from the first byte on, and the flush is needed because the stream holds text back in its own
// buffer.
QByteArray throughStream(const QStringList &pieces, const char *codec, bool mark)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    stream.setCodec(codec);
    stream.setGenerateByteOrderMark(mark);
    for (const QString &piece : pieces)
        stream << piece;
    stream.flush();
    return bytes;
}

// Mirrors throughStream step by step, so that a difference in the bytes can only come from the
// sink. The pieces stay separate calls, because state carried from one to the next is part of what
// is compared.
QByteArray throughSink(const QStringList &pieces, const char *codec, bool mark)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        TextSink sink(&buffer);
        sink.setCodec(QTextCodec::codecForName(codec));
        sink.setGenerateByteOrderMark(mark);
        for (const QString &piece : pieces)
            sink << piece;
        sink.flush();
    }
    return bytes;
}

// Makes a string of one UTF-16 unit, which may be half of a surrogate pair; such a half has no
// valid UTF-8 form to put in a literal.
QString unit(ushort code)
{
    return QString(QChar(code));
}

} // namespace

void TextSinkTest::sameBytesAsTextStream_data()
{
    QTest::addColumn<QStringList>("pieces");

    // Units of one, two and three UTF-8 bytes take turns, so three units give six bytes and the
    // whole about 140,000. The changing widths keep block edges from always falling between
    // characters.
    QString long_;
    for (int i = 0; i < 70000; ++i)
        long_ += QChar(ushort(i % 3 == 0 ? 'a' + i % 26 : (i % 3 == 1 ? 0xE9 : 0x4E2D)));
    // 40,000 pairs are 80,000 units and 160,000 bytes in UTF-8, and the row below sends them
    // twice.
    QString pairs;
    for (int i = 0; i < 40000; ++i)
        pairs += QString::fromUtf8("\xF0\x9F\x98\x80");

    QTest::newRow("ascii") << QStringList{QStringLiteral("Name,Phone\n"), QStringLiteral("a")};
    QTest::newRow("two and three bytes")
        << QStringList{QString::fromUtf8("Zoë Ångström 中文 ﬀ")};
    // The high half ends the first piece and the low half opens the second. The sink must keep the
    // first until the next call and then write one four-byte character, not two replacements.
    QTest::newRow("pair split over pieces")
        << QStringList{QStringLiteral("x") + unit(0xD83D), unit(0xDE00) + QStringLiteral("y")};
    QTest::newRow("lone low") << QStringList{QStringLiteral("a") + unit(0xDC00) + "b"};
    QTest::newRow("high then text") << QStringList{unit(0xD83D) + QStringLiteral("abcd")};
    // Here the half kept from the first piece finds no partner, so it has to be settled before the
    // letters that follow it.
    QTest::newRow("high ends a piece, text follows")
        << QStringList{QStringLiteral("a") + unit(0xD83D), QStringLiteral("bcdefgh")};
    QTest::newRow("larger than a block") << QStringList{long_, QStringLiteral("end")};
    QTest::newRow("pairs over block edges") << QStringList{pairs, pairs};
    QTest::newRow("empty pieces") << QStringList{QString(), QStringLiteral("a"), QString()};
    // Runs of ASCII shorter and longer than the eight units taken at once, then wider units.
    QStringList runs;
    // The lengths lie around multiples of eight. Each run is followed by 0x7F, the last one-byte
    // code, and 0x80, the first that takes two.
    for (int length : {1, 7, 8, 9, 15, 16, 17, 33})
        runs << QString(length, QLatin1Char('a' + length % 26)) + unit(0x7F) + unit(0x80) + unit(0xE9)
                + unit(0x4E2D) + QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("ascii runs before wider units") << runs;
}

void TextSinkTest::sameBytesAsTextStream()
{
    QFETCH(QStringList, pieces);
    // Three codecs with and without the mark make six comparisons for each row. Windows-1252 has
    // no Chinese characters or emoji, so there the stream also decides what stands in for them.
    for (const char *codec : {"UTF-8", "UTF-16LE", "Windows-1252"}) {
        for (bool mark : {false, true}) {
            QCOMPARE(throughSink(pieces, codec, mark), throughStream(pieces, codec, mark));
        }
    }
}

void TextSinkTest::handWorkedBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("utf8");

    QTest::newRow("ascii") << QStringLiteral("ab,c") << QByteArray("ab,c");
    // 0xE9 splits into 3 and 0x29, which gives 0xC0 + 3 = 0xC3 and 0x80 + 0x29 = 0xA9.
    QTest::newRow("e acute") << QString(QChar(0xE9)) << QByteArray("\xC3\xA9");
    QTest::newRow("euro") << QString(QChar(0x20AC)) << QByteArray("\xE2\x82\xAC");
    QTest::newRow("face") << QString::fromUtf16(u"\U0001F600") << QByteArray("\xF0\x9F\x98\x80");
    // A low half without a high one before it is written as a question mark, and the text after it
    // goes on normally.
    QTest::newRow("lone low") << (QString(QChar(0xDC00)) + 'z') << QByteArray("?z");
    QTest::newRow("wide unit after eight") << QString::fromUtf8("abcdefgh\u00e9ijklmnopq\u0100")
                                           << QByteArray("abcdefgh\xC3\xA9ijklmnopq\xC4\x80");
    QTest::newRow("seventeen ascii") << QStringLiteral("0123456789abcdefg")
                                     << QByteArray("0123456789abcdefg");
    // The expected literal is in two parts because a hex escape takes in every hex digit after it,
    // and the digits of the text would join \xA9.
    QTest::newRow("wide unit before twenty ascii")
        << QString::fromUtf8("\u00e90123456789abcdefghij")
        << QByteArray("\xC3\xA9" "0123456789abcdefghij");
    // The wide unit is the twentieth of 21, so it lies within the last sixteen units but not
    // within the first sixteen.
    QTest::newRow("wide unit in the last sixteen")
        << QString::fromUtf8("0123456789abcdefghi\u00e9j")
        << QByteArray("0123456789abcdefghi\xC3\xA9j");
}

void TextSinkTest::handWorkedBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, utf8);
    QCOMPARE(throughSink({text}, "UTF-8", false), utf8);
    QCOMPARE(throughSink({text}, "UTF-8", true), QByteArray("\xEF\xBB\xBF") + utf8);
}

void TextSinkTest::latin1Bytes_data()
{
    QTest::addColumn<QByteArray>("latin1");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("sixteen ascii") << QByteArray("0123456789abcdef") << QByteArray("0123456789abcdef");
    QTest::newRow("e acute after sixteen")
        << QByteArray("0123456789abcdef\xE9") << QByteArray("0123456789abcdef\xC3\xA9");
    // Fifteen ASCII bytes and then 0xE9 fill the first sixteen, so a step of that size must notice
    // its very last byte.
    QTest::newRow("e acute last of sixteen")
        << QByteArray("0123456789abcde\xE9xyz") << QByteArray("0123456789abcde\xC3\xA9xyz");
    QTest::newRow("e acute before sixteen")
        << QByteArray("\xE9" "0123456789abcdefg") << QByteArray("\xC3\xA9" "0123456789abcdefg");
}

void TextSinkTest::latin1Bytes()
{
    QFETCH(QByteArray, latin1);
    QFETCH(QByteArray, utf8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        TextSink sink(&buffer);
        // Input bytes from 0x80 up become two bytes each, so the output can be longer than the
        // input.
        sink << QLatin1String(latin1);
        QVERIFY(sink.flush());
    }
    QCOMPARE(bytes, utf8);
}

// The mark belongs to the first text, not to opening the sink: without any text nothing is written
// at all, and with several pieces it appears once.
void TextSinkTest::markOnlyBeforeText()
{
    QCOMPARE(throughSink({}, "UTF-16LE", true), QByteArray());
    // The length is given because the bytes contain a zero, at which QByteArray would otherwise
    // end the literal.
    QCOMPARE(throughSink({QStringLiteral("A")}, "UTF-16LE", true), QByteArray("\xFF\xFE" "A\0", 4));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TextSink sink(&buffer);
    sink.setGenerateByteOrderMark(true);
    // Four different overloads write to one sink, so they must share the order of the output and
    // the single mark in front.
    sink << 'a' << QLatin1String("\xE9") << qint64(-1203) << QChar(0x4E2D);
    QVERIFY(sink.flush());
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF" "a\xC3\xA9-1203\xE4\xB8\xAD"));

    QByteArray latin;
    QBuffer latinBuffer(&latin);
    latinBuffer.open(QIODevice::WriteOnly);
    TextSink latinSink(&latinBuffer);
    // Eight-byte steps over the ASCII front, then a Latin-1 letter inside and at the end.
    latinSink << QLatin1String("<td class=\"mid-c\">\xE9t\xE9") << QLatin1String("abcdefg\xFF");
    QVERIFY(latinSink.flush());
    QCOMPARE(latin, QByteArray("<td class=\"mid-c\">\xC3\xA9t\xC3\xA9" "abcdefg\xC3\xBF"));

    QByteArray wide;
    QBuffer wideBuffer(&wide);
    wideBuffer.open(QIODevice::WriteOnly);
    TextSink wideSink(&wideBuffer, TextSink::Utf16LE);
    wideSink.setGenerateByteOrderMark(true);
    wideSink << 'a' << QLatin1String("\xE9z") << qint64(-12) << QChar(0x4E2D) << '\t';
    QVERIFY(wideSink.flush());
    // Two bytes of mark and eight units of two bytes make 18. The literal is broken before the
    // digits 1 and 2, which would otherwise be read as part of the octal escape \0.
    QCOMPARE(wide, QByteArray("\xFF\xFE" "a\0\xE9\0z\0-\0" "1\0" "2\0\x2D\x4E\t\0", 18));
}

void TextSinkTest::enclosedField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("utf8");

    // 3000 repeats make 6000 units. Every quote is doubled, so the field takes 9000 bytes and two
    // more for the enclosing quotes.
    QString longQuoted;
    QByteArray longQuotedBytes("\"");
    for (int i = 0; i < 3000; ++i) {
        longQuoted += QStringLiteral("a\"");
        longQuotedBytes += "a\"\"";
    }
    longQuotedBytes += '"';

    QTest::newRow("empty") << QString() << QByteArray("\"\"");
    QTest::newRow("plain") << QStringLiteral("Ann") << QByteArray("\"Ann\"");
    // Each inner quote is doubled and one more is put at either end, so three stand on each side
    // of the letter.
    QTest::newRow("quotes at both edges") << QStringLiteral("\"a\"") << QByteArray("\"\"\"a\"\"\"");
    QTest::newRow("only a quote") << QStringLiteral("\"") << QByteArray("\"\"\"\"");
    QTest::newRow("comma and line feed kept") << QStringLiteral("a,\nb") << QByteArray("\"a,\nb\"");
    QTest::newRow("two and three bytes")
        << (QString(QChar(0xE9)) + QChar(0x4E2D)) << QByteArray("\"\xC3\xA9\xE4\xB8\xAD\"");
    QTest::newRow("pair") << QString::fromUtf16(u"\U0001F600\"")
                          << QByteArray("\"\xF0\x9F\x98\x80\"\"\"");
    // The closing quote follows at once, so a high half at the end of a field cannot wait for a
    // partner and becomes a question mark inside the quotes.
    QTest::newRow("high at the end") << (QStringLiteral("a") + QChar(0xD83D))
                                     << QByteArray("\"a?\"");
    // The quote after the unpaired half must still be doubled: a question mark, two quotes for the
    // one in the text, then the closing one.
    QTest::newRow("high before a quote") << (QString(QChar(0xD83D)) + '"')
                                         << QByteArray("\"?\"\"\"");
    QTest::newRow("lone low") << (QString(QChar(0xDE00)) + 'z') << QByteArray("\"?z\"");
    QTest::newRow("eight plain units") << QStringLiteral("abcdefgh") << QByteArray("\"abcdefgh\"");
    QTest::newRow("quote as the eighth unit") << QStringLiteral("abcdefg\"hijklmno")
                                              << QByteArray("\"abcdefg\"\"hijklmno\"");
    QTest::newRow("quote as the ninth unit") << QStringLiteral("abcdefgh\"ij")
                                             << QByteArray("\"abcdefgh\"\"ij\"");
    QTest::newRow("two bytes after eight plain units")
        << (QStringLiteral("abcdefgh") + QChar(0xE9)) << QByteArray("\"abcdefgh\xC3\xA9\"");
    // The pair takes the fourth and fifth of the first eight units, in the middle of otherwise
    // plain text.
    QTest::newRow("pair inside a run of eight")
        << (QStringLiteral("abc") + QString::fromUtf16(u"\U0001F600") + QStringLiteral("defgh"))
        << QByteArray("\"abc\xF0\x9F\x98\x80" "defgh\"");
    QTest::newRow("longer than the in-place limit") << longQuoted << longQuotedBytes;
}

void TextSinkTest::enclosedField()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, utf8);
    for (bool mark : {false, true}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TextSink sink(&buffer);
        sink.setGenerateByteOrderMark(mark);
        sink.writeEnclosed(text);
        QVERIFY(sink.flush());
        QCOMPARE(bytes, mark ? QByteArray("\xEF\xBB\xBF") + utf8 : utf8);
    }
    // Other encodings take the general path: the same field, encoded as the stream would.
    QString field = text;
    // Doubling comes before the outer quotes are added; the other way round, those would be
    // doubled too.
    field.replace(QLatin1Char('"'), QLatin1String("\"\""));
    field = QLatin1Char('"') + field + QLatin1Char('"');
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TextSink sink(&buffer, TextSink::Utf16LE);
    sink.writeEnclosed(text);
    QVERIFY(sink.flush());
    QCOMPARE(bytes, throughStream({field}, "UTF-16LE", false));
}

void TextSinkTest::enclosedFieldAfterOtherText()
{
    // A field that starts just before a block's end, and one after a high surrogate left waiting.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TextSink sink(&buffer);
    // 65,533 bytes of filler leave three before 65,536, while the field after it takes seven
    // bytes, so it crosses that edge.
    const QByteArray filler((1 << 16) - 3, 'x');
    sink << QLatin1String(filler);
    sink.writeEnclosed(QStringLiteral("ab\"c"));
    // The high half is still waiting when the next field starts. It must come out as a question
    // mark before the opening quote, not after it or inside the field.
    sink << (QStringLiteral("d") + QChar(0xD83D));
    sink.writeEnclosed(QStringLiteral("e"));
    QVERIFY(sink.flush());
    QCOMPARE(bytes, filler + "\"ab\"\"c\"d?\"e\"");
}

void TextSinkTest::writeErrorIsReported()
{
    // On Linux this device accepts being opened but fails each write as if the disk were full.
    // Unbuffered mode keeps QFile from holding the byte itself and reporting success.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("/dev/full is not available");
    TextSink sink(&full);
    sink << QStringLiteral("x");
    // One character stays in the sink, so no write has been tried yet and ok() is still true. The
    // failure shows only at flush(), and ok() goes on reporting it afterwards.
    QVERIFY(sink.ok());
    QVERIFY(!sink.flush());
    QVERIFY(!sink.ok());
}

QTEST_GUILESS_MAIN(TextSinkTest)
#include "tst_textsink.moc"
