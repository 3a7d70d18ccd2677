/*
 * Builds repeatable synthetic contacts, message sessions and export records. Random choices go
 * through number(), which advances the single engine m_random, so what a call produces depends on
 * the seed and on the calls made before it. Optional fields, flags and groups instead follow the
 * loop index, which fixes their spread whatever the seed. Contacts and sessions are handed back as
 * owning pointers plus a parallel list of borrowed ones, while the other record sets come back as
 * one PRData whose item cells follow the order of its column titles.
 */
#include "benchgenerator.h"

#include <QDateTime>
#include <QStringList>

#include "host/prcalendaritem.h"
#include "host/prnoteitem.h"
#include "host/prsafaribookmarkitem.h"
#include "host/prwhatsappitem.h"

namespace {

// Five of the twelve names are non-ASCII, among them Japanese and right-to-left Arabic, so writers
// meet multi-byte UTF-8. Adding, removing or reordering entries here or in the lists below changes
// the data a given seed yields.
const QStringList kFirstNames = {
    QStringLiteral("John"), QStringLiteral("Mary"), QStringLiteral("Ann"), QStringLiteral("Peter"),
    QStringLiteral("Zoë"), QStringLiteral("José"), QStringLiteral("Łukasz"), QStringLiteral("美咲"),
    QStringLiteral("محمد"), QStringLiteral("Noa"), QStringLiteral("Olivia"), QStringLiteral("Liam")};
const QStringList kLastNames = {
    QStringLiteral("Smith"), QStringLiteral("Miller"), QStringLiteral("O'Brien"),
    QStringLiteral("García"), QStringLiteral("Müller"), QStringLiteral("佐藤"),
    QStringLiteral("Cohen"), QStringLiteral("Nowak"), QStringLiteral("Dubois"),
    QStringLiteral("Jones")};
// A comma inside "station," and the quotation marks around "great" make writers of quoted or
// delimited formats take their escaping path.
const QStringList kWords = {
    QStringLiteral("meeting"), QStringLiteral("tomorrow"), QStringLiteral("call"),
    QStringLiteral("see"), QStringLiteral("you"), QStringLiteral("at"), QStringLiteral("the"),
    QStringLiteral("station,"), QStringLiteral("\"great\""), QStringLiteral("thanks!"),
    QStringLiteral("lunch"), QStringLiteral("ok"), QStringLiteral("café"), QStringLiteral("late")};
const QStringList kPhoneLabels = {QStringLiteral("mobile"), QStringLiteral("home"),
                                  QStringLiteral("work"), QStringLiteral("iPhone")};
// Three of these lie outside the Basic Multilingual Plane and take two UTF-16 units in a QString;
// U+2764 takes one.
const QStringList kEmoji = {QStringLiteral("\U0001F600"), QStringLiteral("\U0001F44D"),
                            QStringLiteral("\u2764"), QStringLiteral("\U0001F389")};

} // namespace

BenchGenerator::BenchGenerator(quint32 seed)
    : m_random(seed)
{
}

int BenchGenerator::number(int low, int high)
{
    // Both ends are inclusive and low must not exceed high. The standard fixes the sequence of
    // mt19937 but not how the distribution maps it, so another standard library may give other
    // values for the same seed.
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

QString BenchGenerator::pick(const QStringList &words)
{
    // The list must not be empty: a size of 0 would ask for the range 0 to -1, which the
    // distribution does not allow.
    return words.at(number(0, words.size() - 1));
}

// Makes one draw per word; zero words give an empty string and leave the engine untouched.
QString BenchGenerator::sentence(int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << pick(kWords);
    return out.join(QLatin1Char(' '));
}

// owned keeps the contacts alive and list only borrows them. Growing the vector moves the
// unique_ptrs, not the contacts, so the pointers in list hold for as long as owned keeps its
// elements. Both containers are appended to, whereas groups is replaced, and ids start at 1 in
// every call.
void BenchGenerator::makeContacts(int count, std::vector<std::unique_ptr<IosContact>> &owned,
                                  QList<const IosContact *> &list, QMap<QString, qint64> &groups)
{
    groups = {{QStringLiteral("Family"), 1}, {QStringLiteral("Work"), 2},
              {QStringLiteral("Friends"), 3}};
    owned.reserve(owned.size() + count);
    list.reserve(list.size() + count);
    for (int i = 0; i < count; ++i) {
        auto contact = std::make_unique<IosContact>();
        contact->id = i + 1;
        contact->firstName = pick(kFirstNames);
        contact->lastName = pick(kLastNames);
        // The index decides which optional members exist. Contact i = 0 gets company, job title,
        // birthday and notes but no address; i = 7 gets none of those four but has an address. The
        // comma in the company name is there for writers to escape.
        if (i % 3 == 0)
            contact->company = QStringLiteral("Acme, Inc");
        contact->jobTitle = i % 4 == 0 ? QStringLiteral("Engineer") : QString();
        // The offset spans 1940-01-01 to 2008-06-12. A null QTime with a valid date makes
        // QDateTime use midnight.
        if (i % 2 == 0)
            contact->birthday = QDateTime(QDate(1940, 1, 1).addDays(number(0, 25000)), QTime());
        // The line break gives writers a multi-line value to encode.
        if (i % 5 == 0)
            contact->notes = sentence(8) + QLatin1Char('\n') + sentence(4);
        const int phones = number(1, 3);
        for (int p = 0; p < phones; ++p) {
            auto *phone = new IosContactSimpleProperty(IosContactProperty::CategoryPhone);
            phone->label = pick(kPhoneLabels);
            phone->value = QStringLiteral("+1 555 %1").arg(number(1000000, 9999999));
            contact->phones.append(phone);
        }
        auto *email = new IosContactSimpleProperty(IosContactProperty::CategoryEmail);
        email->label = QStringLiteral("home");
        // Built from the index rather than a draw, so addresses are unique within one call.
        email->value = QStringLiteral("user%1@example.org").arg(i);
        contact->emails.append(email);
        if (i % 2 == 1) {
            auto *address = new IosContactAddress;
            address->label = QStringLiteral("home");
            address->street = QStringLiteral("%1 Main St").arg(number(1, 999));
            address->city = QStringLiteral("Springfield");
            address->state = QStringLiteral("IL");
            address->postalCode = QStringLiteral("62701");
            address->country = QStringLiteral("USA");
            contact->addresses.append(address);
        }
        // Yields 1, 2 or 3, the ids put into groups above, so the two must be changed together: i
        // = 4 gives 2, "Work".
        contact->groupIds.insert(1 + i % 3);
        list.append(contact.get());
        owned.push_back(std::move(contact));
    }
}

// Cuts count messages into sessions with one handle each; 250 messages become sessions of 100, 100
// and 50. As in makeContacts, owned holds the objects and list points into them.
void BenchGenerator::makeSessions(int count, std::vector<std::unique_ptr<MsgSession>> &owned,
                                  QList<const MsgSession *> &list)
{
    const int perSession = 100;
    qint64 handleId = 1;
    // The header has no step because made grows by the size of the session just built; a count of
    // 0 or less builds nothing.
    for (int made = 0; made < count;) {
        auto session = std::make_unique<MsgSession>();
        auto *handle = new MsgHandle;
        handle->id = handleId++;
        handle->address = QStringLiteral("+1555%1").arg(number(1000000, 9999999));
        handle->displayName = pick(kFirstNames) + QLatin1Char(' ') + pick(kLastNames);
        // The key equals the handle's id, and each message below stores the same id in handleId to
        // refer back to it.
        session->handles.insert(handle->id, handle);
        const int n = qMin(perSession, count - made);
        for (int i = 0; i < n; ++i) {
            auto *message = new MsgItem;
            message->handleId = handle->id;
            message->date = QDateTime::fromSecsSinceEpoch(600000000 + made * 60, Qt::UTC);
            message->text = sentence(number(3, 12));
            message->isFromMe = i % 2;
            message->delivered = 1;
            message->service = i % 3 == 0 ? 0 : 1;
            session->messages.append(message);
        }
        made += n;
        list.append(session.get());
        owned.push_back(std::move(session));
    }
}

// Length is counted in UTF-16 units, and the loop stops at the first total that reaches the
// request. A round adds 3 to 10 units, so the result can run over by up to 9: for 10, "tomorrow"
// plus a two-unit emoji stops at once, while "ok" plus U+2764 gives 3 and goes on.
QString BenchGenerator::makeEmojiText(int characters)
{
    QString text;
    // The extra fifth leaves room for that overrun from 45 characters upwards; for 100 it reserves
    // 120.
    text.reserve(characters + characters / 5);
    while (text.size() < characters) {
        const QString word = pick(kWords);
        text += word.left(8);
        text += pick(kEmoji);
    }
    return text;
}

namespace {

// Cell text keeps minutes only, which is why the items also receive the full QDateTime through
// setSortValue().
QString stamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// A fixed start instead of the current time keeps the records the same from run to run. It is
// local time, since no time zone is given.
const QDateTime kStart(QDate(2026, 1, 1), QTime(8, 0));

} // namespace

// Notes are created ten minutes apart and modified an hour after creation: i = 6 reads 09:00 and
// 10:00. The Body cell holds title, line break and body, while the attached piece holds the body
// alone.
std::unique_ptr<PRData> BenchGenerator::makeNotes(int count)
{
    auto data = std::make_unique<PRData>(
        PRData::Notes, QStringList{QStringLiteral("Title"), QStringLiteral("Created"),
                                   QStringLiteral("Modified"), QStringLiteral("Folder"),
                                   QStringLiteral("Body")});
    for (int i = 0; i < count; ++i) {
        const QDateTime created = kStart.addSecs(qint64(i) * 600);
        const QString title = sentence(3);
        const QString body = sentence(number(10, 40));
        auto *note = new PRNoteItem({title, stamp(created), stamp(created.addSecs(3600)),
                                     i % 2 ? QStringLiteral("Notes") : QStringLiteral("Work"),
                                     title + QLatin1Char('\n') + body});
        note->setFlags(PRAbstractItem::Marked);
        // The first argument is the zero-based column, here Created and then Modified; moving a
        // column title means moving these too.
        note->setSortValue(1, created);
        note->setSortValue(2, created.addSecs(3600));
        auto *piece = new NotePiece;
        piece->text = body;
        note->addNotePiece(piece);
        data->addItem(note);
    }
    return data;
}

// Events start every half hour and last an hour, so neighbours overlap. For i = 35 the start is
// 2026-01-02 01:30, the event repeats (35 % 5 is 0) until 2026-03-13, its last constructor
// argument is 1 (35 % 7 is 0) and its notes stay empty (35 % 3 is 2).
std::unique_ptr<PRData> BenchGenerator::makeCalendar(int count)
{
    auto data = std::make_unique<PRData>(
        PRData::Calendar,
        QStringList{QStringLiteral("Title"), QStringLiteral("Start"), QStringLiteral("Repeat"),
                    QStringLiteral("Repeat end"), QStringLiteral("End"),
                    QStringLiteral("Location"), QStringLiteral("Calendar"),
                    QStringLiteral("Attendees"), QStringLiteral("Alarm"),
                    QStringLiteral("Availability"), QStringLiteral("Notes")});
    for (int i = 0; i < count; ++i) {
        const QDateTime start = kStart.addSecs(qint64(i) * 1800);
        const QDateTime end = start.addSecs(3600);
        const bool repeats = i % 5 == 0;
        const QString rule = repeats ? QStringLiteral("1*2*") : QString();
        // An invalid QDateTime marks an event without repetition, and the cell built from it below
        // is then left empty.
        const QDateTime ruleEnd = repeats ? start.addDays(70) : QDateTime();
        auto *event = new PRCalendarItem(
            {sentence(3), start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), rule,
             ruleEnd.isValid() ? stamp(ruleEnd) : QString(),
             end.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
             QStringLiteral("Room %1, 2nd floor; East wing").arg(number(1, 40)),
             QStringLiteral("Home"), QString(), QStringLiteral("-900"), QStringLiteral("busy"),
             i % 3 == 0 ? sentence(12) : QString()},
            i % 7 == 0 ? 1 : 0);
        event->setFlags(PRAbstractItem::Marked);
        event->setSortValue(1, start);
        event->setSortValue(4, end);
        // The number matches the text "-900" in column 8, Alarm.
        event->setSortValue(8, -900);
        // Columns 2 and 3 get sort values only where their cells have text.
        if (repeats) {
            event->setSortValue(2, rule);
            event->setSortValue(3, ruleEnd);
        }
        data->addItem(event);
    }
    return data;
}

std::unique_ptr<PRData> BenchGenerator::makeBookmarks(int count)
{
    auto data = std::make_unique<PRData>(
        PRData::Bookmarks,
        QStringList{QStringLiteral("Title"), QStringLiteral("URL"), QStringLiteral("Label")});
    const QStringList groups = {QString(), QStringLiteral("Reading List"),
                                QStringLiteral("History")};
    for (int i = 0; i < count; ++i) {
        // The chained arg() calls fill the word first and the index second; this works because no
        // entry of kWords contains a percent sign.
        auto *bookmark = new PRSafariBookmarkItem(
            {sentence(4), QStringLiteral("https://example.com/%1/page?id=%2&q=a").arg(pick(kWords)).arg(i),
             QStringLiteral("Favorites")},
            groups.at(i % groups.size()));
        // Every fiftieth bookmark, beginning with the first, is also deleted: 100 bookmarks hold
        // two, at 0 and 50. Marked is set in both branches.
        bookmark->setFlags(i % 50 == 0 ? PRAbstractItem::Marked | PRAbstractItem::Deleted
                                       : PRAbstractItem::Marked);
        data->addItem(bookmark);
    }
    return data;
}

std::unique_ptr<PRData> BenchGenerator::makeTable(int count)
{
    auto data = std::make_unique<PRData>(
        3, QStringList{QStringLiteral("Name"), QStringLiteral("Number"), QStringLiteral("Date"),
                       QStringLiteral("Duration"), QStringLiteral("Type")});
    const QStringList types = {QStringLiteral("Incoming"), QStringLiteral("Outgoing"),
                               QStringLiteral("Missed")};
    for (int i = 0; i < count; ++i) {
        const QDateTime date = kStart.addSecs(qint64(i) * 300);
        // Kept as a number for the sort value, while the cell shows zero-padded minutes and
        // seconds: 754 becomes "0:12:34".
        const int seconds = number(0, 3600);
        auto *call = new PRAbstractItem(
            {pick(kFirstNames) + QLatin1Char(' ') + pick(kLastNames),
             QStringLiteral("+1555%1").arg(number(1000000, 9999999)), stamp(date),
             QStringLiteral("0:%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0'))
                 .arg(seconds % 60, 2, 10, QLatin1Char('0')),
             types.at(i % types.size())});
        call->setFlags(PRAbstractItem::Marked);
        call->setSortValue(2, date);
        call->setSortValue(3, seconds);
        data->addItem(call);
    }
    return data;
}

// count is the number of messages, not of items in the result: 250 give three chats of 100, 100
// and 50.
std::unique_ptr<PRData> BenchGenerator::makeChats(int count)
{
    auto data = std::make_unique<PRData>(
        PRData::Chats,
        QStringList{QStringLiteral("Chat"), QStringLiteral("Name"), QStringLiteral("Phone"),
                    QStringLiteral("Last message"), QStringLiteral("Messages"),
                    QStringLiteral("Picture")});
    const int perChat = 100;
    for (int made = 0; made < count;) {
        const QString name = pick(kFirstNames) + QLatin1Char(' ') + pick(kLastNames);
        const int n = qMin(perChat, count - made);
        // Messages are a minute apart and made counts those already built, so chats follow each
        // other without overlap: the first runs from 08:00 to 08:00 plus 99 minutes, and the
        // second starts at 09:40.
        const QDateTime first = kStart.addSecs(qint64(made) * 60);
        auto *chat = new PRWhatsappItem(
            {name, name, QStringLiteral("+1555%1").arg(number(1000000, 9999999)),
             stamp(first.addSecs(qint64(n) * 60)), QString::number(n), QString()});
        chat->setFlags(PRAbstractItem::Marked);
        for (int i = 0; i < n; ++i) {
            auto *message = new PRWhatsappMsg;
            message->setMsgDate(first.addSecs(qint64(i) * 60));
            message->setContent(sentence(number(3, 12)));
            // Even messages are incoming and name their sender below; odd ones are outgoing and
            // get no member.
            message->setFromMe(i % 2);
            if (i % 2 == 0)
                message->setMember(name);
            chat->chat()->addMessage(message);
        }
        made += n;
        data->addItem(chat);
    }
    return data;
}
