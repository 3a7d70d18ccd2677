#include "benchgenerator.h"

#include <QDateTime>
#include <QStringList>

namespace {

const QStringList kFirstNames = {
    QStringLiteral("John"), QStringLiteral("Mary"), QStringLiteral("Ann"), QStringLiteral("Peter"),
    QStringLiteral("Zoë"), QStringLiteral("José"), QStringLiteral("Łukasz"), QStringLiteral("美咲"),
    QStringLiteral("محمد"), QStringLiteral("Noa"), QStringLiteral("Olivia"), QStringLiteral("Liam")};
const QStringList kLastNames = {
    QStringLiteral("Smith"), QStringLiteral("Miller"), QStringLiteral("O'Brien"),
    QStringLiteral("García"), QStringLiteral("Müller"), QStringLiteral("佐藤"),
    QStringLiteral("Cohen"), QStringLiteral("Nowak"), QStringLiteral("Dubois"),
    QStringLiteral("Jones")};
const QStringList kWords = {
    QStringLiteral("meeting"), QStringLiteral("tomorrow"), QStringLiteral("call"),
    QStringLiteral("see"), QStringLiteral("you"), QStringLiteral("at"), QStringLiteral("the"),
    QStringLiteral("station,"), QStringLiteral("\"great\""), QStringLiteral("thanks!"),
    QStringLiteral("lunch"), QStringLiteral("ok"), QStringLiteral("café"), QStringLiteral("late")};
const QStringList kPhoneLabels = {QStringLiteral("mobile"), QStringLiteral("home"),
                                  QStringLiteral("work"), QStringLiteral("iPhone")};
const QStringList kEmoji = {QStringLiteral("\U0001F600"), QStringLiteral("\U0001F44D"),
                            QStringLiteral("\u2764"), QStringLiteral("\U0001F389")};

} // namespace

BenchGenerator::BenchGenerator(quint32 seed)
    : m_random(seed)
{
}

int BenchGenerator::number(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

QString BenchGenerator::pick(const QStringList &words)
{
    return words.at(number(0, words.size() - 1));
}

QString BenchGenerator::sentence(int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << pick(kWords);
    return out.join(QLatin1Char(' '));
}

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
        if (i % 3 == 0)
            contact->company = QStringLiteral("Acme, Inc");
        contact->jobTitle = i % 4 == 0 ? QStringLiteral("Engineer") : QString();
        if (i % 2 == 0)
            contact->birthday = QDateTime(QDate(1950 + i % 60, 1 + i % 12, 1 + i % 28), QTime());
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
        contact->groupIds.insert(1 + i % 3);
        list.append(contact.get());
        owned.push_back(std::move(contact));
    }
}

void BenchGenerator::makeSessions(int count, std::vector<std::unique_ptr<MsgSession>> &owned,
                                  QList<const MsgSession *> &list)
{
    const int perSession = 100;
    qint64 handleId = 1;
    for (int made = 0; made < count;) {
        auto session = std::make_unique<MsgSession>();
        auto *handle = new MsgHandle;
        handle->id = handleId++;
        handle->address = QStringLiteral("+1555%1").arg(number(1000000, 9999999));
        handle->displayName = pick(kFirstNames) + QLatin1Char(' ') + pick(kLastNames);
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

QString BenchGenerator::makeEmojiText(int characters)
{
    QString text;
    text.reserve(characters + characters / 5);
    while (text.size() < characters) {
        const QString word = pick(kWords);
        text += word.left(8);
        text += pick(kEmoji);
    }
    return text;
}
