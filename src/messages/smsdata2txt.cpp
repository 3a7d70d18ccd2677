#include "smsdata2txt.h"

#include "smscommon.h"

#include <QCoreApplication>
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

QString cellName(const QString &, const MsgSession *session, int, QString)
{
    const QString name = session->name.trimmed();
    if (!name.isEmpty())
        return name + kLineEnd;
    Roster roster;
    return entries(session, roster, 0, false).join(QLatin1Char(';')) + kLineEnd;
}

QString cellIdentify(const QString &, const MsgSession *session, int index, QString)
{
    const MsgItem *item = session->messages.at(index);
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

QString cellDate(const QString &, const MsgSession *session, int index, QString)
{
    return tr(" Date: %1").arg(SmsCommon::formatTime(session->messages.at(index))) + kLineEnd;
}

QString cellContent(const QString &, const MsgSession *session, int index, QString attachmentDir)
{
    return SmsCommon::assembleContent(session, index, attachmentDir, {kLineEnd, false})
        + kLineEnd + kLineEnd;
}

} // namespace

QMap<QString, SmsCellWriter> SmsData2TXT::s_writers;

SmsData2TXT::SmsData2TXT(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars)
    : SMSDataExporter(sessions, std::move(avatars))
{
    if (s_writers.isEmpty()) {
        for (const SmsColumn *column = kColumns; !column->header.isEmpty(); ++column)
            s_writers.insert(column->header, column->writer);
    }
}

SmsData2TXT::~SmsData2TXT() = default;

void SmsData2TXT::setProgressCallback(ProgressCallback callback, void *context)
{
    m_writerCallback = callback;
    m_writerContext = context;
}

QString SmsData2TXT::row(const MsgSession *session, int messageIndex, const QString &attachmentDir)
{
    // Rows are alike in length: each starts with room for the longest so far.
    thread_local int capacity = 0;
    QString text;
    text.reserve(capacity);
    for (const SmsColumn *column = kColumns; !column->header.isEmpty(); ++column) {
        if (const SmsCellWriter writer = s_writers.value(column->header))
            text += writer(column->header, session, messageIndex, attachmentDir);
    }
    capacity = qMax(capacity, text.size());
    return text;
}

int SmsData2TXT::exportSessions(const QString &path)
{
    if (path.trimmed().isEmpty())
        return -1;
    return SmsCommon::writeSessionFile(path, m_sessions, m_writerCallback, m_writerContext,
                                       m_stop, QString(), row);
}
