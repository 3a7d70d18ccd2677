/*
 * Pins down how CSV text is cut into rows and cells. Most cases go through the static split(),
 * which takes a whole text and returns its rows. The last test drives a splitter object row by
 * row, with hasNext(), scanRow() and fillRow() in that order, as is needed when a text arrives in
 * pieces and a row may continue in the next one.
 */
#include "contacts/csv/csvrowsplitter.h"

#include <QtTest>

// A typedef without a comma in its name, which QFETCH and the metatype macro can take as a single
// argument.
typedef QList<QStringList> Rows;
Q_DECLARE_METATYPE(Rows)

class tst_CsvRowSplitter : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void manyShortCells();
    void pieceEndingInsideARow_data();
    void pieceEndingInsideARow();
};

void tst_CsvRowSplitter::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("empty text") << QString() << Rows();
    QTest::newRow("two rows") << QStringLiteral("a,b\nc,d\n")
                              << Rows{{"a", "b"}, {"c", "d"}};
    // An empty line gives a row with no cells, not a row with one empty cell, and it is not
    // skipped.
    QTest::newRow("empty line is a row without cells")
        << QStringLiteral("a\n\nb\n") << Rows{{"a"}, {}, {"b"}};
    QTest::newRow("last cell without line end") << QStringLiteral("a,bcd")
                                                << Rows{{"a", "bcd"}};
    QTest::newRow("one character last row") << QStringLiteral("a\nb") << Rows{{"a"}, {"b"}};
    // A comma always announces another cell, so a text ending in one still yields an empty last
    // cell, with or without a line end after it.
    QTest::newRow("trailing comma at the end") << QStringLiteral("a,b,")
                                               << Rows{{"a", "b", ""}};
    QTest::newRow("trailing comma before line end") << QStringLiteral("a,\nb")
                                                    << Rows{{"a", ""}, {"b"}};
    QTest::newRow("empty cells") << QStringLiteral(",,\n") << Rows{{"", "", ""}};
    QTest::newRow("quoted comma") << QStringLiteral("\"a,b\",c\n") << Rows{{"a,b", "c"}};
    QTest::newRow("quoted line feed") << QStringLiteral("\"a\nb\",c\nd\n")
                                      << Rows{{"a\nb", "c"}, {"d"}};
    QTest::newRow("doubled quote in a quoted cell")
        << QStringLiteral("\"say \"\"hi\"\"\",x") << Rows{{"say \"hi\"", "x"}};
    // A pair of quotes stands for one quote even in a cell that does not start with a quote.
    QTest::newRow("doubled quote in a bare cell") << QStringLiteral("5\"\" disk,x")
                                                  << Rows{{"5\" disk", "x"}};
    // The four quotes in the middle are read as two pairs and give two quotes; the outcome of a
    // first pair must not be paired again.
    QTest::newRow("two quotes in a row survive once")
        << QStringLiteral("\"a\"\"\"\"b\"") << Rows{{"a\"\"b"}};
    QTest::newRow("empty quoted cell") << QStringLiteral("\"\",a") << Rows{{"", "a"}};
    QTest::newRow("unclosed quote takes the rest") << QStringLiteral("a,\"b,c\nd")
                                                   << Rows{{"a", "b,c\nd"}};
    // Text between the closing quote and the next comma makes the cell read as empty, neither a
    // nor ax, while the cells and rows after it are read normally.
    QTest::newRow("text after a closing quote") << QStringLiteral("\"a\"x,b\nc")
                                                << Rows{{"", "b"}, {"c"}};
    QTest::newRow("CR LF ends a row") << QStringLiteral("a,b\r\nc,d\r\n")
                                      << Rows{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CR LF after a quoted last cell") << QStringLiteral("a,\"b c\"\r\nd\r\n")
                                                    << Rows{{"a", "b c"}, {"d"}};
    QTest::newRow("CR LF empty line") << QStringLiteral("a\r\n\r\nb\r\n")
                                      << Rows{{"a"}, {}, {"b"}};
    QTest::newRow("CR LF inside quotes is kept") << QStringLiteral("\"a\r\nb\"\r\n")
                                                 << Rows{{"a\r\nb"}};
    QTest::newRow("lone CR inside a cell is kept") << QStringLiteral("a\rb,c")
                                                   << Rows{{"a\rb", "c"}};
    // A CR as the very last character counts as a line end and is dropped, unlike one in the
    // middle of a cell.
    QTest::newRow("CR closing the text") << QStringLiteral("a,b\r") << Rows{{"a", "b"}};
}

void tst_CsvRowSplitter::split()
{
    QFETCH(QString, text);
    QFETCH(Rows, rows);
    QCOMPARE(CsvRowSplitter::split(text), rows);
}

// Short cells repeat and share their text; every cell must still read as itself.
void tst_CsvRowSplitter::manyShortCells()
{
    QString text;
    Rows rows;
    for (int i = 0; i < 20000; ++i) {
        // The first three columns repeat after 997, 10007 and 53 rows, the fourth is always empty
        // and the last is different in every row, so repeated and unique cells are mixed. The
        // largest product, 19999 * 7919, is about 158 million and fits an int.
        const QStringList row{QString::number(i % 997), QString::number(i * 7919 % 10007),
                              QStringLiteral("w%1").arg(i % 53), QString(),
                              QString::number(i).repeated(3)};
        rows << row;
        text += row.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    QCOMPARE(CsvRowSplitter::split(text), rows);
}

void tst_CsvRowSplitter::pieceEndingInsideARow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("rest");

    // The second row starts at offset 4, after the characters a, comma, b and line feed. Its quote
    // never closes, so that offset is where the next piece has to begin.
    QTest::newRow("quote open at the end")
        << QStringLiteral("a,b\nc,\"d\ne\n") << Rows{{"a", "b"}} << 4;
    // The line feed inside the closed quotes ends no row, so both rows are complete and -1 says
    // that nothing is left over.
    QTest::newRow("quote closed before the end")
        << QStringLiteral("a,\"b\nc\"\nd\n") << Rows{{"a", "b\nc"}, {"d"}} << -1;
    QTest::newRow("open quote in the first row") << QStringLiteral("\"a\n") << Rows() << 0;
}

// A piece of a longer text: the row still open at its end is left for the next piece.
void tst_CsvRowSplitter::pieceEndingInsideARow()
{
    QFETCH(QString, text);
    QFETCH(Rows, rows);
    QFETCH(int, rest);
    // With false as the last argument, an unclosed quote makes scanRow() fail, where split() takes
    // the rest of the text as a cell.
    CsvRowSplitter splitter(text, 0, false);
    Rows read;
    int cut = -1;
    while (splitter.hasNext()) {
        if (!splitter.scanRow()) {
            // After a failed scan rowStart() still points at the beginning of the open row, not at
            // the quote or the end of the text. The loop must stop here, since there is no
            // complete row to fill.
            cut = splitter.rowStart();
            break;
        }
        QStringList row;
        splitter.fillRow(row);
        read << row;
    }
    QCOMPARE(read, rows);
    QCOMPARE(cut, rest);
}

QTEST_APPLESS_MAIN(tst_CsvRowSplitter)
#include "tst_csvrowsplitter.moc"
