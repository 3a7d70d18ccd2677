#include "host/prcalendaritem.h"
#include "host/prdata.h"
#include "host/prnoteitem.h"
#include "host/prsafaribookmarkitem.h"
#include "host/prwhatsappitem.h"

#include <QtTest>

class TestPRData : public QObject
{
    Q_OBJECT

private slots:
    void count_data();
    void count();
    void cellsAndColumns();
    void sortValues_data();
    void sortValues();
    void recordKinds();
};

void TestPRData::count_data()
{
    QTest::addColumn<QList<int>>("flags");
    QTest::addColumn<int>("all");
    QTest::addColumn<int>("marked");
    QTest::newRow("empty") << QList<int>() << 0 << 0;
    QTest::newRow("none marked") << QList<int>{0, 1, 8} << 3 << 0;
    QTest::newRow("marked") << QList<int>{2, 0, 2} << 3 << 2;
    QTest::newRow("partly marked counts") << QList<int>{16, 0} << 2 << 1;
    // The value 18 carries both bits, yet the item adds one to the marked count, not two.
    QTest::newRow("both flags count once") << QList<int>{2 | 16} << 1 << 1;
    // Bits 1 and 8 do not mark an item: of 3, 1 and 24, the first counts through bit 2 and the
    // last through bit 16, giving 2.
    QTest::newRow("deleted and marked") << QList<int>{1 | 2, 1, 8 | 16} << 3 << 2;
}

void TestPRData::count()
{
    QFETCH(QList<int>, flags);
    QFETCH(int, all);
    QFETCH(int, marked);
    PRData data(3, {QStringLiteral("A")});
    for (int flag : flags) {
        auto *item = new PRAbstractItem({QStringLiteral("x")});
        item->setFlags(flag);
        data.addItem(item);
    }
    QCOMPARE(data.count(1), all);
    // With 17 the count takes items that have bit 2 or bit 16 set; with 1 it takes every item,
    // whatever its flags.
    QCOMPARE(data.count(17), marked);
}

void TestPRData::cellsAndColumns()
{
    PRData data(7, {QStringLiteral("Title"), QStringLiteral("Body")});
    QCOMPARE(data.dataType(), 7);
    QCOMPARE(data.dataColumn(), 2);
    QCOMPARE(data.columnName(1), QStringLiteral("Body"));
    QCOMPARE(data.columnName(5), QString());

    auto *item = new PRAbstractItem({QStringLiteral("a"), QStringLiteral("b")});
    item->setFlags(PRAbstractItem::Deleted | PRAbstractItem::Locked);
    item->setSortValue(1, QDateTime(QDate(2026, 1, 31), QTime(9, 30)));
    item->setAttachmentPath(QStringLiteral("/tmp/file.m4a"));
    data.addItem(item);

    QCOMPARE(data.at(0, true), item);
    // The only row is 0, so the index just past the end and a negative one must both give a null
    // pointer.
    QCOMPARE(data.at(1, true), nullptr);
    QCOMPARE(data.at(-1, true), nullptr);
    QCOMPARE(data.value(0, 1), QStringLiteral("b"));
    QCOMPARE(data.value(0, 9), QString());
    QCOMPARE(data.value(3, 0), QString());
    QVERIFY(item->flag(1));
    QVERIFY(!item->flag(2));
    QVERIFY(item->flag(8));
    QVERIFY(!item->flag(16));
    QCOMPARE(item->sortValue(1).toDateTime(), QDateTime(QDate(2026, 1, 31), QTime(9, 30)));
    // Column 0 never received a sort value, so it yields an invalid variant and not the cell's
    // text.
    QVERIFY(!item->sortValue(0).isValid());
    QCOMPARE(item->attachmentPath(), QStringLiteral("/tmp/file.m4a"));
}

void TestPRData::sortValues_data()
{
    // Each step sets column -> value; the record then holds the last value of each column,
    // its columns ascending whatever order they were set in.
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<int>>("expectedColumns");
    QTest::addColumn<QStringList>("expectedValues");
    QTest::newRow("none") << QList<int>() << QStringList() << QList<int>() << QStringList();
    QTest::newRow("ascending") << QList<int>{2, 3} << QStringList{"a", "b"}
                               << QList<int>{2, 3} << QStringList{"a", "b"};
    QTest::newRow("descending") << QList<int>{5, 3, 0} << QStringList{"a", "b", "c"}
                                << QList<int>{0, 3, 5} << QStringList{"c", "b", "a"};
    QTest::newRow("between") << QList<int>{1, 9, 4} << QStringList{"a", "b", "c"}
                             << QList<int>{1, 4, 9} << QStringList{"a", "c", "b"};
    QTest::newRow("set again") << QList<int>{3, 1, 3, 1} << QStringList{"a", "b", "c", "d"}
                               << QList<int>{1, 3} << QStringList{"d", "c"};
    QTest::newRow("past the cells") << QList<int>{40} << QStringList{"a"}
                                    << QList<int>{40} << QStringList{"a"};
}

void TestPRData::sortValues()
{
    QFETCH(QList<int>, columns);
    QFETCH(QStringList, values);
    QFETCH(QList<int>, expectedColumns);
    QFETCH(QStringList, expectedValues);
    PRAbstractItem item({QStringLiteral("x"), QStringLiteral("y")});
    for (int i = 0; i < columns.size(); ++i)
        item.setSortValue(columns.at(i), values.at(i));
    QCOMPARE(item.sortColumns(), expectedColumns);
    for (int i = 0; i < expectedColumns.size(); ++i)
        QCOMPARE(item.sortValue(expectedColumns.at(i)).toString(), expectedValues.at(i));
    for (int column : {-1, 2, 6, 41}) {
        if (!expectedColumns.contains(column))
            QVERIFY(!item.sortValue(column).isValid());
    }
}

void TestPRData::recordKinds()
{
    PRCalendarItem event({}, 1);
    QCOMPARE(event.getAllDay(), 1);
    PRSafariBookmarkItem bookmark({}, QStringLiteral("Reading List"));
    QCOMPARE(bookmark.bookmarkGroup(), QStringLiteral("Reading List"));

    PRNoteItem note;
    auto *piece = new NotePiece;
    piece->kind = NotePiece::Image;
    piece->text = QStringLiteral("/tmp/a.png");
    note.addNotePiece(piece);
    QCOMPARE(note.notePieces().size(), 1);
    QCOMPARE(note.notePieces().first()->kind, 1);

    PRWhatsappItem chat;
    auto *message = new PRWhatsappMsg;
    message->setType(MsgDocument);
    message->setSentDone(false);
    chat.chat()->addMessage(message);
    // The message added through chat() must show up in detailContent().
    QCOMPARE(chat.detailContent()->messages().size(), 1);
    QCOMPARE(int(chat.detailContent()->messages().first()->type()), 8);
    QVERIFY(!chat.detailContent()->messages().first()->isSentDone());
    // Nothing set this above: a new message starts out checked.
    QVERIFY(chat.detailContent()->messages().first()->isChecked());
}

QTEST_APPLESS_MAIN(TestPRData)
#include "tst_prdata.moc"
