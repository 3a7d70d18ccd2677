#include "smsdata2txt.h"

#include "text/textsink.h"
#include "smscommon.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>


namespace {

QString cellName(const QString &, const MsgSession *, int, QString);
QString cellIdentify(const QString &, const MsgSession *, int, QString);
QString cellDate(const QString &, const MsgSession *, int, QString);
QString cellContent(const QString &, const MsgSession *, int, QString);

const SmsColumn kColumns[] = {
    {QStringLiteral("Name"),     cellName},
    {QStringLiteral("Identify"), cellIdentify},
    {QStringLiteral("Date"),     cellDate},
    {QStringLiteral("Content"),  cellContent},
    {QString(),                  nullptr}
};

const QLatin1String kLineEnd("\r\n");

QString tr(const char *text)
{
    return QCoreApplication::translate("DataExport", text);
}

bool hasName(const MsgHandle *handle)
{
    return !handle->displayName.trimmed().isEmpty();
}

// A participant is listed once: by its address when it has no name, else by its name.
class Roster
{
public:
    QString seenKey(const MsgHandle *handle) const
    {
        return hasName(handle) ? handle->displayName : handle->address;
    }
    bool seen(const MsgHandle *handle) const { return m_seen.contains(seenKey(handle)); }
    void mark(const MsgHandle *handle) { m_seen.append(seenKey(handle)); }
    // The participant's entry when it was not listed yet; else an empty text.
    QString take(const MsgHandle *handle)
    {
        if (seen(handle))
            return QString();
        mark(handle);
        return hasName(handle)
            ? QStringLiteral("%1(%2)").arg(handle->displayName, handle->address)
            : handle->address;
    }

private:
    QStringList m_seen;
};

QStringList entries(const MsgSession *session, Roster &roster, qint64 skippedId, bool skip)
{
    QStringList list;
    for (const MsgHandle *handle : session->handles) {
        if (!handle || (skip && handle->id == skippedId))
            continue;
        const QString entry = roster.take(handle);
        if (!entry.isEmpty())
            list.append(entry);
    }
    return list;
}

// What the blocks of one export share: whether the date line is untranslated, and the cells
// that stay the same for every message of the session being written.
class ExportCache
{
public:
    ExportCache() : m_plainDate(tr(" Date: %1") == QLatin1String(" Date: %1")) {}

    bool plainDate() const { return m_plainDate; }
    // The cached cells of the session, each made by make on first use: the conversation's name,
    // the recipients of the user's messages, and the sender line of each handle id.
    template <typename Make>
    const QString &name(const MsgSession *session, Make make)
    {
        enter(session);
        return filled(m_name, make);
    }
    template <typename Make>
    const QString &recipients(const MsgSession *session, Make make)
    {
        enter(session);
        return filled(m_recipients, make);
    }
    template <typename Make>
    const QString &sender(const MsgSession *session, qint64 handleId, Make make)
    {
        enter(session);
        auto found = m_senders.find(handleId);
        if (found == m_senders.end())
            found = m_senders.insert(handleId, make());
        return *found;
    }

private:
    struct Cell {
        bool made = false;
        QString text;
    };

    void enter(const MsgSession *session)
    {
        if (session == m_session)
            return;
        m_session = session;
        m_name = Cell();
        m_recipients = Cell();
        m_senders.clear();
    }
    template <typename Make>
    static const QString &filled(Cell &cell, Make make)
    {
        if (!cell.made) {
            cell.text = make();
            cell.made = true;
        }
        return cell.text;
    }

    bool m_plainDate;
    const MsgSession *m_session = nullptr;
    Cell m_name;
    Cell m_recipients;
    QHash<qint64, QString> m_senders;
};

// Set while an export runs on this thread; the cell writers work without it too.
thread_local ExportCache *t_cache = nullptr;


QString nameCell(const MsgSession *session)
{
    const QString name = session->name.trimmed();
    if (!name.isEmpty())
        return name + kLineEnd;
    Roster roster;
    return entries(session, roster, 0, false).join(QLatin1Char(';')) + kLineEnd;
}

QString identifyCell(const MsgSession *session, const MsgItem *item)
{
    Roster roster;
    if (SmsCommon::isOutgoing(item))
        return tr("To %1").arg(entries(session, roster, 0, false).join(QLatin1Char(';')));

    QString text;
    if (const MsgHandle *handle = SmsCommon::participant(session, item)) {
        text = hasName(handle) ? tr("From %1(%2)").arg(handle->displayName, handle->address)
                               : tr("From %1").arg(handle->address);
        roster.mark(handle);
    }
    const QStringList others = entries(session, roster, item->handleId, true);
    if (!others.isEmpty())
        text += QStringLiteral(" (%1)").arg(others.join(QLatin1Char(';')));
    return text;
}

QString cellName(const QString &, const MsgSession *session, int, QString)
{
    if (t_cache)
        return t_cache->name(session, [session] { return nameCell(session); });
    return nameCell(session);
}

QString cellIdentify(const QString &, const MsgSession *session, int index, QString)
{
    const MsgItem *item = session->messages.at(index);
    if (!t_cache)
        return identifyCell(session, item);
    // Recipients depend on the session alone, a sender's line on its handle.
    const auto make = [session, item] { return identifyCell(session, item); };
    if (SmsCommon::isOutgoing(item))
        return t_cache->recipients(session, make);
    return t_cache->sender(session, item->handleId, make);
}

QString cellDate(const QString &, const MsgSession *session, int index, QString)
{
    const MsgItem *item = session->messages.at(index);
    if (t_cache && t_cache->plainDate()) {
        // Refilled once the copy handed out last is gone, so blocks allocate nothing here.
        thread_local QString text;
        const QLatin1String lead(" Date: ");
        text.resize(lead.size() + 19 + kLineEnd.size());
        QChar *out = text.data();
        for (const char c : lead)
            *out++ = QLatin1Char(c);
        if (SmsCommon::spellTime(item, out)) {
            out += 19;
            for (const char c : kLineEnd)
                *out++ = QLatin1Char(c);
            return text;
        }
    }
    return tr(" Date: %1").arg(SmsCommon::formatTime(item)) + kLineEnd;
}

QString cellContent(const QString &, const MsgSession *session, int index, QString attachmentDir)
{
    // Refilled once the copy handed out last is gone, so blocks allocate nothing here.
    thread_local QString text;
    text.resize(0);
    text += SmsCommon::assembleContent(session, index, attachmentDir, {kLineEnd, false});
    text += kLineEnd;
    text += kLineEnd;
    return text;
}

} // namespace

SmsData2TXT::SmsData2TXT(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars)
    : SmsWriter(sessions, std::move(avatars))
{
}

SmsData2TXT::~SmsData2TXT() = default;

void SmsData2TXT::writeRow(TextSink &out, const QVector<SmsCellWriter> &writers,
                           const MsgSession *session, int messageIndex,
                           const QString &attachmentDir)
{
    for (int i = 0; !kColumns[i].header.isEmpty(); ++i) {
        if (const SmsCellWriter writer = writers.at(i))
            out << writer(kColumns[i].header, session, messageIndex, attachmentDir);
    }
}

QString SmsData2TXT::row(const MsgSession *session, int messageIndex, const QString &attachmentDir)
{
    QString text;
    for (const SmsColumn *column = kColumns; !column->header.isEmpty(); ++column) {
        if (const SmsCellWriter writer = SmsCommon::columnWriter<kColumns>(column->header))
            text += writer(column->header, session, messageIndex, attachmentDir);
    }
    return text;
}

int SmsData2TXT::exportSessions(const QString &path)
{
    if (path.trimmed().isEmpty()) {
        m_failureReason = QStringLiteral("no file name was given");
        return -1;
    }
    ExportCache cache;
    ExportCache *const outer = t_cache;
    t_cache = &cache;
    // Looked up once for the whole file instead of once per cell.
    const QVector<SmsCellWriter> found = SmsCommon::columnWriters<kColumns>();
    const int result = SmsCommon::writeSessionFile(
        path, m_sessions, m_progress, QString(),
        [&found](TextSink &out, const MsgSession *session, int index,
                 const QString &attachmentDir) {
            writeRow(out, found, session, index, attachmentDir);
        }, m_failureReason, firstToLast());
    t_cache = outer;
    return result;
}
