// The chat driver: record filter, item count, progress calls and stop requests.

#include "support/chatfixtures.h"
#include "support/memorytarget.h"
#include "translate/cwhatsapp2csvtranslate.h"

#include <QtTest>

using testsupport::ChatMessage;
using testsupport::makeChat;
using testsupport::MemoryTarget;

using Calls = QList<QPair<int, int>>;

namespace {

// Handed to the translator as an untyped context pointer and filled by record; each test creates
// its own, so calls never mix between tests.
struct Progress
{
    // Pairs of total and current, in the order of the calls.
    Calls calls;
    int stopAt = 0;   // the call (from 1) that asks to stop; 0 never
};

// Returning true asks the translator to stop. The call is stored before the comparison, so the
// list size is the number of the current call: with stopAt 2 the first call returns false and the
// second true. A stopAt of 0 never matches, as the size is at least 1 here.
bool record(void *context, int total, int current)
{
    // The cast is valid only if a Progress pointer was registered along with this callback.
    auto *progress = static_cast<Progress *>(context);
    progress->calls.append(qMakePair(total, current));
    return progress->calls.size() == progress->stopAt;
}

const QString HEADER = QStringLiteral("Chat\tName\tPhone\tDate\tType\tContent\n");

ChatMessage text(const QString &content)
{
    ChatMessage m;
    m.content = content;
    return m;
}

// Five records: chats A (marked), B, C (partly marked), a plain record, D (marked).
void fill(PRData &data)
{
    data.addItem(makeChat(QStringLiteral("A"), QString(), QString(), {text(QStringLiteral("a"))},
                          PRAbstractItem::Marked));
    data.addItem(makeChat(QStringLiteral("B"), QString(), QString(), {text(QStringLiteral("b"))}));
    data.addItem(makeChat(QStringLiteral("C"), QString(), QString(), {text(QStringLiteral("c"))},
                          PRAbstractItem::PartlyMarked));
    // Marked, so it passes the marked-only filter and counts in the total, but it is no chat and
    // must produce no row.
    auto *plain = new PRAbstractItem({QStringLiteral("not a chat")});
    plain->setFlags(PRAbstractItem::Marked);
    data.addItem(plain);
    data.addItem(makeChat(QStringLiteral("D"), QString(), QString(), {text(QStringLiteral("d"))},
                          PRAbstractItem::Marked));
}

// Name and phone are empty, hence three tabs in a row. Chat and body go in without quoting, so use
// only plain text here.
QString row(const QString &chat, const QString &body)
{
    return chat + QStringLiteral("\t\t\t2026-01-31 09:30\tReceived\t") + body + QLatin1Char('\n');
}

} // namespace

class TestWhatsappTranslate : public QObject
{
    Q_OBJECT

private slots:
    void filterAndCount_data();
    void filterAndCount();
    void stopBeforeFirstRecord();
    void stopLater();
    void writeFailureStops();
    void noCallbackRunsThrough();
};

void TestWhatsappTranslate::filterAndCount_data()
{
    QTest::addColumn<bool>("allItems");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Calls>("calls");

    // The total of 5 includes the plain record, though only four rows appear. Current rises by one
    // per chat, and the last call reports the requested count of 10 instead of 4.
    QTest::newRow("all")
        << true << 10
        << HEADER + row(QStringLiteral("A"), QStringLiteral("a"))
               + row(QStringLiteral("B"), QStringLiteral("b"))
               + row(QStringLiteral("C"), QStringLiteral("c"))
               + row(QStringLiteral("D"), QStringLiteral("d"))
        << Calls{{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 10}};
    // B is filtered out, which leaves a total of 4: A, C, the plain record and D. A partly marked
    // chat counts as marked.
    QTest::newRow("marked only")
        << false << 3
        << HEADER + row(QStringLiteral("A"), QStringLiteral("a"))
               + row(QStringLiteral("C"), QStringLiteral("c"))
               + row(QStringLiteral("D"), QStringLiteral("d"))
        << Calls{{4, 0}, {4, 1}, {4, 2}, {4, 3}};
    // The count caps the chats written, while the total still covers all five records.
    QTest::newRow("count below eligible")
        << true << 2
        << HEADER + row(QStringLiteral("A"), QStringLiteral("a"))
               + row(QStringLiteral("B"), QStringLiteral("b"))
        << Calls{{5, 0}, {5, 1}, {5, 2}};
    // Even with nothing to write, the header and the first progress call are expected, and
    // translate succeeds.
    QTest::newRow("count zero")
        << true << 0 << HEADER << Calls{{5, 0}};
}

void TestWhatsappTranslate::filterAndCount()
{
    QFETCH(bool, allItems);
    QFETCH(int, itemCount);
    QFETCH(QString, expected);
    QFETCH(Calls, calls);
    PRData data(PRData::Chats);
    fill(data);
    MemoryTarget target;
    Progress progress;
    CWhatsapp2CSVTranslate translator(&data);
    // Must be set before translate, which makes the calls while it runs.
    translator.setProgressCallback(record, &progress);
    QVERIFY(translator.translate(&target, QString(), itemCount, allItems));
    QCOMPARE(target.text, expected);
    QCOMPARE(progress.calls, calls);
}

void TestWhatsappTranslate::stopBeforeFirstRecord()
{
    PRData data(PRData::Chats);
    fill(data);
    MemoryTarget target;
    Progress progress;
    // The first call comes after the header and before any chat, so the header is already written
    // when the stop takes effect.
    progress.stopAt = 1;
    CWhatsapp2CSVTranslate translator(&data);
    translator.setProgressCallback(record, &progress);
    QVERIFY(!translator.translate(&target, QString(), 5, true));
    QCOMPARE(target.text, HEADER);
    QCOMPARE(progress.calls.size(), 1);
}

void TestWhatsappTranslate::stopLater()
{
    PRData data(PRData::Chats);
    fill(data);
    MemoryTarget target;
    Progress progress;
    // The second call follows chat A, so its row stays in the output although translate returns
    // false.
    progress.stopAt = 2;
    CWhatsapp2CSVTranslate translator(&data);
    translator.setProgressCallback(record, &progress);
    QVERIFY(!translator.translate(&target, QString(), 5, true));
    QCOMPARE(target.text, HEADER + row(QStringLiteral("A"), QStringLiteral("a")));
}

void TestWhatsappTranslate::writeFailureStops()
{
    PRData data(PRData::Chats);
    fill(data);
    MemoryTarget target;
    // No callback is set, so the false result can come only from the failed write, not from a stop
    // request.
    target.failWrites = true;
    QVERIFY(!CWhatsapp2CSVTranslate(&data).translate(&target, QString(), 5, true));
}

void TestWhatsappTranslate::noCallbackRunsThrough()
{
    PRData data(PRData::Chats);
    fill(data);
    MemoryTarget target;
    // The count of 1 ends the export after chat A, and translate returns true because reaching the
    // count is not a stop.
    QVERIFY(CWhatsapp2CSVTranslate(&data).translate(&target, QString(), 1, true));
    QCOMPARE(target.text, HEADER + row(QStringLiteral("A"), QStringLiteral("a")));
}

QTEST_MAIN(TestWhatsappTranslate)
#include "tst_whatsapptranslate.moc"
