#include "smsdata2csv.h"

#include "text/textsink.h"
#include "text/textappender.h"
#include "smscommon.h"

#include <QBuffer>
#include <QStringList>
#include <QTextCodec>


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
QString escapeLineBreaks(const QString &text)
{
    return TextAppender::escape<Dialects::lineFeeds>(text);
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

// The participant cells last made, kept while an export runs on this thread: the messages of a
// session come one after the other and mostly share their participant.
class ParticipantCells
{
public:
    enum Column { Name, Phone, Email, ColumnCount };

    template <typename Make>
    QString cell(Column column, const MsgSession *session, qint64 handleId, Make make)
    {
        Slot &slot = m_slots[column];
        if (!slot.filled || slot.session != session || slot.handleId != handleId) {
            slot.cell = make();
            slot.session = session;
            slot.handleId = handleId;
            slot.filled = true;
        }
        return slot.cell;
    }

private:
    struct Slot {
        const MsgSession *session = nullptr;
        qint64 handleId = 0;
        bool filled = false;
        QString cell;
    };
    Slot m_slots[ColumnCount];
};

thread_local ParticipantCells *t_participantCells = nullptr;

QString makeParticipantCell(const MsgSession *session, int index,
                            QString (*value)(const MsgHandle *))
{
    const MsgItem *item = messageAt(session, index);
    if (item->handleId != 0) {
        // The one participant's value stands alone, without a list to join.
        const MsgHandle *handle = SmsCommon::participant(session, item);
        return handle ? escapeLineBreaks(value(handle)) : QString();
    }
    return escapeLineBreaks(joined(participantValues(session, index, value)));
}

// A participant cell depends on the session and the message's handle id alone.
QString participantCell(ParticipantCells::Column column, const MsgSession *session, int index,
                        QString (*value)(const MsgHandle *))
{
    if (!t_participantCells)
        return makeParticipantCell(session, index, value);
    return t_participantCells->cell(column, session, messageAt(session, index)->handleId,
                                    [&] { return makeParticipantCell(session, index, value); });
}

QString nameOf(const MsgHandle *handle)
{
    return handle->displayName;
}

bool isEmailAddress(const QString &address)
{
    return UnitScan::holdsAny<u'@'>(address);
}

QString phoneOf(const MsgHandle *handle)
{
    return isEmailAddress(handle->address) ? QString() : handle->address;
}

QString emailOf(const MsgHandle *handle)
{
    return isEmailAddress(handle->address) ? handle->address : QString();
}

QString cellType(const QString &, const MsgSession *session, int index, QString)
{
    const MsgItem *item = messageAt(session, index);
    // A message that did not go out (the page's failure mark) is not called sent.
    if (SmsCommon::isFailed(item))
        return QStringLiteral("Not sent");
    return SmsCommon::isOutgoing(item) ? QStringLiteral("Sent") : QStringLiteral("Received");
}

QString cellName(const QString &, const MsgSession *session, int index, QString)
{
    return participantCell(ParticipantCells::Name, session, index, nameOf);
}

QString cellPhone(const QString &, const MsgSession *session, int index, QString)
{
    return participantCell(ParticipantCells::Phone, session, index, phoneOf);
}

QString cellEmail(const QString &, const MsgSession *session, int index, QString)
{
    return participantCell(ParticipantCells::Email, session, index, emailOf);
}

QString cellDate(const QString &, const MsgSession *session, int index, QString)
{
    // A spelled time holds digits and separators only: the line-break escape leaves it as it is.
    return SmsCommon::formatTime(messageAt(session, index));
}

QString cellContent(const QString &, const MsgSession *session, int index, QString attachmentDir)
{
    return SmsCommon::assembleContent(session, index, attachmentDir,
                                      {QStringLiteral(";"), true});
}

} // namespace

SmsData2CSV::SmsData2CSV(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars)
    : SmsWriter(sessions, std::move(avatars))
{
}

SmsData2CSV::~SmsData2CSV() = default;

void SmsData2CSV::writeRow(TextSink &out, QStringView lead,
                           const QVector<SmsCellWriter> &writers, const MsgSession *session,
                           int messageIndex, const QString &attachmentDir)
{
    // The row is gathered and handed to the sink in one piece: the cells are short, and one
    // write per row costs less than several per cell.
    thread_local QString text;
    text.resize(0);
    {
        TextAppender row(text);
        row << lead;
        for (int i = 0; !kColumns[i].header.isEmpty(); ++i) {
            if (i > 0)
                row << '\t';
            const SmsCellWriter writer = writers.at(i);
            row.escaped<Dialects::smsCell>(
                writer ? writer(kColumns[i].header, session, messageIndex, attachmentDir) : QString());
        }
    }
    out << text;
}

QString SmsData2CSV::row(const MsgSession *session, int messageIndex, const QString &attachmentDir)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        TextSink out(&buffer, TextSink::Utf16LE);
        writeRow(out, {}, SmsCommon::columnWriters<kColumns>(), session, messageIndex,
                 attachmentDir);
    }
    return QTextCodec::codecForName("UTF-16LE")->toUnicode(bytes);
}

int SmsData2CSV::exportSessions(const QString &path)
{
    QStringList headers;
    for (const SmsColumn *column = kColumns; !column->header.isEmpty(); ++column)
        headers.append(TextAppender::escape<Dialects::smsCell>(column->header));
    // Looked up once for the whole file instead of once per cell.
    const QVector<SmsCellWriter> found = SmsCommon::columnWriters<kColumns>();
    ParticipantCells cells;
    ParticipantCells *const outer = t_participantCells;
    t_participantCells = &cells;
    const int result = SmsCommon::writeSessionFile(
        path, m_sessions, m_progress,
        headers.join(QLatin1Char('\t')),
        [&found](TextSink &out, const MsgSession *session, int index,
                 const QString &attachmentDir) {
            // Each row begins on a line of its own; the last ends the file without a line end.
            writeRow(out, u"\r\n", found, session, index, attachmentDir);
        }, m_failureReason, firstToLast());
    t_participantCells = outer;
    return result;
}
