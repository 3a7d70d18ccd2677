#include "smsdata2csv.h"

#include "smscommon.h"

#include <QStringList>

namespace {

QString cellType(const QString &, const MsgSession *, int, QString);
QString cellName(const QString &, const MsgSession *, int, QString);
QString cellPhone(const QString &, const MsgSession *, int, QString);
QString cellEmail(const QString &, const MsgSession *, int, QString);
QString cellDate(const QString &, const MsgSession *, int, QString);
QString cellContent(const QString &, const MsgSession *, int, QString);

const SmsColumn kColumns[] = {
    {QStringLiteral("Type"),    cellType},
    {QStringLiteral("Name"),    cellName},
    {QStringLiteral("Phone"),   cellPhone},
    {QStringLiteral("Email"),   cellEmail},
    {QStringLiteral("Date"),    cellDate},
    {QStringLiteral("Content"), cellContent},
    {QString(),                 nullptr}
};

// Line breaks would end the row in readers that ignore quoting.
QString escapeLineBreaks(QString text)
{
    if (text.contains(QLatin1Char('\n')))
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

QString quoted(QString cell)
{
    if (cell.contains(QLatin1Char('"')))
        cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

// quoted(cell) appended to text, without strings of its own.
void appendQuoted(QString &text, const QString &cell)
{
    text += QLatin1Char('"');
    if (cell.contains(QLatin1Char('"')))
        text += QString(cell).replace(QLatin1Char('"'), QLatin1String("\"\""));
    else
        text += cell;
    text += QLatin1Char('"');
}

// The values joined with semicolons; a single value needs no joining.
QString joined(const QStringList &values)
{
    if (values.size() == 1)
        return values.first().isEmpty() ? QString() : values.first();
    return values.join(QLatin1Char(';'));
}

const MsgItem *messageAt(const MsgSession *session, int index)
{
    return session->messages.at(index);
}

// A message to the whole group lists every participant; else the one it was exchanged with.
QStringList participantValues(const MsgSession *session, int index,
                              QString (*value)(const MsgHandle *))
{
    const MsgItem *item = messageAt(session, index);
    QStringList values;
    if (item->handleId == 0) {
        for (const MsgHandle *handle : session->handles) {
            const QString text = handle ? value(handle) : QString();
            if (!text.isEmpty() && !values.contains(text))
                values.append(text);
        }
    } else if (const MsgHandle *handle = SmsCommon::participant(session, item)) {
        values.append(value(handle));
    }
    return values;
}

QString nameOf(const MsgHandle *handle)
{
    return handle->displayName;
}

QString phoneOf(const MsgHandle *handle)
{
    return handle->address.contains(QLatin1Char('@')) ? QString() : handle->address;
}

QString emailOf(const MsgHandle *handle)
{
    return handle->address.contains(QLatin1Char('@')) ? handle->address : QString();
}

QString cellType(const QString &, const MsgSession *session, int index, QString)
{
    return SmsCommon::isOutgoing(messageAt(session, index)) ? QStringLiteral("Sent")
                                                            : QStringLiteral("Received");
}

QString cellName(const QString &, const MsgSession *session, int index, QString)
{
    return escapeLineBreaks(joined(participantValues(session, index, nameOf)));
}

QString cellPhone(const QString &, const MsgSession *session, int index, QString)
{
    return escapeLineBreaks(joined(participantValues(session, index, phoneOf)));
}

QString cellEmail(const QString &, const MsgSession *session, int index, QString)
{
    return escapeLineBreaks(joined(participantValues(session, index, emailOf)));
}

QString cellDate(const QString &, const MsgSession *session, int index, QString)
{
    return escapeLineBreaks(SmsCommon::formatTime(messageAt(session, index)));
}

QString cellContent(const QString &, const MsgSession *session, int index, QString attachmentDir)
{
    return SmsCommon::assembleContent(session, index, attachmentDir,
                                      {QStringLiteral(";"), true});
}

} // namespace

QMap<QString, SmsCellWriter> SmsData2CSV::s_writers;

SmsData2CSV::SmsData2CSV(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars)
    : SMSDataExporter(sessions, std::move(avatars))
{
    if (s_writers.isEmpty()) {
        for (const SmsColumn *column = kColumns; !column->header.isEmpty(); ++column)
            s_writers.insert(column->header, column->writer);
    }
}

SmsData2CSV::~SmsData2CSV() = default;

void SmsData2CSV::setProgressCallback(ProgressCallback callback, void *context)
{
    m_writerCallback = callback;
    m_writerContext = context;
}

QString SmsData2CSV::row(const MsgSession *session, int messageIndex, const QString &attachmentDir)
{
    // Rows are alike in length: each starts with room for the longest so far.
    thread_local int capacity = 0;
    QString text;
    text.reserve(capacity);
    for (const SmsColumn *column = kColumns; !column->header.isEmpty(); ++column) {
        if (column != kColumns)
            text += QLatin1Char('\t');
        const SmsCellWriter writer = s_writers.value(column->header);
        appendQuoted(text, writer ? writer(column->header, session, messageIndex, attachmentDir)
                                  : QString());
    }
    capacity = qMax(capacity, text.size());
    return text;
}

int SmsData2CSV::exportSessions(const QString &path)
{
    QStringList headers;
    for (const SmsColumn *column = kColumns; !column->header.isEmpty(); ++column)
        headers.append(quoted(column->header));
    return SmsCommon::writeSessionFile(
        path, m_sessions, m_writerCallback, m_writerContext, m_stop,
        headers.join(QLatin1Char('\t')),
        [](const MsgSession *session, int index, const QString &attachmentDir) {
            return QStringLiteral("\r\n") + row(session, index, attachmentDir);
        });
}
