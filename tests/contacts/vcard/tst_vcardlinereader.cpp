#include "contacts/vcard/vcardlinereader.h"

#include <QBuffer>
#include <QtTest>

// A file is read a piece at a time; every line must come out as from the whole data, wherever
// a piece happens to end.
class VCardLineReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void logicalLines_data();
    void logicalLines();
    void pieceEdges_data();
    void pieceEdges();
};

namespace {

QStringList fromData(const QByteArray &data)
{
    VCardLineReader reader(data);
    QStringList lines;
    for (QString line; reader.next(line);)
        lines.append(line);
    return lines;
}

QStringList fromDevice(const QByteArray &data)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    VCardLineReader reader(&buffer);
    QStringList lines;
    for (QString line; reader.next(line);)
        lines.append(line);
    return lines;
}

// The piece the reader takes from a device at a time.
constexpr int kPiece = 1 << 16;

} // namespace

void VCardLineReaderTest::logicalLines_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("mark, CR LF, fold")
        << QByteArray("\xEF\xBB\xBF" "BEGIN:VCARD\r\nNOTE:a\r\n b\r\nEND:VCARD")
        << QStringList{"BEGIN:VCARD", "NOTE:ab", "END:VCARD"};
    QTest::newRow("soft break")
        << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:a=\nb\nTEL:1\n")
        << QStringList{"NOTE;ENCODING=QUOTED-PRINTABLE:ab", "TEL:1"};
    QTest::newRow("tab fold, no last line feed")
        << QByteArray("FN:Ann\n\tLee") << QStringList{"FN:AnnLee"};
}

void VCardLineReaderTest::logicalLines()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, lines);
    QCOMPARE(fromData(data), lines);
    QCOMPARE(fromDevice(data), lines);
}

void VCardLineReaderTest::pieceEdges_data()
{
    QTest::addColumn<QByteArray>("data");

    const QByteArray tail[] = {
        QByteArray("NOTE:a\r\n b\r\nTEL:1\r\n"),
        QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:=C3=\r\n=A9x\r\nTEL:2\r\n"),
        QByteArray("FN:\xC3\xA9\xE4\xB8\xAD\r\n"),
    };
    for (int t = 0; t < 3; ++t) {
        for (int shift = 0; shift < 12; ++shift) {
            // A filler line puts the tail's first byte just before, at or after a piece's end.
            const int filler = kPiece - 8 + shift;
            QByteArray data = "X-FILL:" + QByteArray(filler - 9, 'x') + "\r\n";
            data += tail[t];
            data += tail[t];
            QTest::addRow("tail %d at %d", t, filler) << data;
        }
    }
    QTest::newRow("line longer than pieces")
        << ("NOTE:" + QByteArray(3 * kPiece + 5, 'y') + "\r\n z\r\nTEL:3\r\n");
}

void VCardLineReaderTest::pieceEdges()
{
    QFETCH(QByteArray, data);
    const QStringList whole = fromData(data);
    QVERIFY(whole.size() >= 2);
    QCOMPARE(fromDevice(data), whole);
}

QTEST_GUILESS_MAIN(VCardLineReaderTest)
#include "tst_vcardlinereader.moc"
