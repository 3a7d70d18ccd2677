#include "smscommon.h"

#include "host/ccommonutils.h"
#include "text/textfile.h"
#include "text/unitscan.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QStringList>
#include <QTextStream>
#include <QtAlgorithms>

#include <algorithm>
#include <limits>


namespace {

const char kContext[] = "DataExport";
// Where the message store puts an attachment inside the text.
constexpr QChar kObjectReplacement(0xFFFC);
const int kMaxExtensionLength = 10;
// The eight bytes that open a PNG file; they tell whether thumbnail bytes can be saved unchanged.
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

QString tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// The extension of the file name alone, or nothing when it could reach outside a plain name.
QString safeExtension(const QString &sourcePath)
{
    // Folders are cut off first, so a dot in a folder name is not taken for an extension:
    // "a.b/file" gives nothing, "a/b.tar.gz" gives ".gz".
    const QString name = QFileInfo(sourcePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString ext = name.mid(dot + 1);
    if (ext.isEmpty() || ext.size() > kMaxExtensionLength)
        return QString();
    for (const QChar c : ext) {
        const ushort u = c.unicode();
        const bool alnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!alnum)
            return QString();
    }
    return QLatin1Char('.') + ext;
}

// The old bytes are dropped before encoding starts, so after false they must not be used.
bool encodePng(const QImage &image, QByteArray &bytes)
{
    bytes.clear();
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG");
}

// Asks for the memory at address ahead of its use.
void prefetch(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

} // namespace

QList<int> SmsCommon::visitingOrder(const MsgSession *session, bool firstToLast)
{
    QList<int> order;
    if (!session)
        return order;
    const int count = session->messages.size();
    order.reserve(count);
    // Messages lie apart in memory: the ones a few steps ahead are asked for early.
    const int ahead = 8;
    const int step = firstToLast ? 1 : -1;
    for (int n = 0; n < count; ++n) {
        const int i = firstToLast ? n : count - 1 - n;
        if (n + ahead < count) {
            if (const MsgItem *next = session->messages.at(i + step * ahead)) {
                prefetch(next);
                prefetch(&next->selected);
            }
        }
        const MsgItem *item = session->messages.at(i);
        if (item && item->selected)
            order.append(i);
    }
    return order;
}

bool SmsCommon::isOutgoing(const MsgItem *item)
{
    return item->isFromMe > 0;
}

// Only outgoing messages can fail: no delivery or a positive error is enough, while an incoming
// message with an error is not counted.
bool SmsCommon::isFailed(const MsgItem *item)
{
    return isOutgoing(item) && (item->delivered <= 0 || item->error > 0);
}

bool SmsCommon::isNotice(const MsgItem *item)
{
    return item->kind == MsgItem::LocationSharing || item->kind == MsgItem::KeptAudio;
}

// The shift moves the stored count from its 1970 reading to the 2001 one. spellTime adds the same
// shift itself for UTC dates, so both must change together.
QDateTime SmsCommon::messageTime(const MsgItem *item)
{
    return item->date.addSecs(DATE_SHIFT_SECONDS);
}

namespace {

// Rounds down, where C++ division rounds towards zero: -1 by 86400 gives -1, not 0. The divisor
// must be positive.
qint64 floorDivision(qint64 value, qint64 divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// The proleptic Gregorian date of a day counted from 1970-01-01, as QDate reckons it.
void civilDate(qint64 days, int *year, int *month, int *day)
{
    // Years are counted from 1 March here, which puts the leap day at the end of a year. Day 0
    // becomes 719468.
    const qint64 shifted = days + 719468;
    // 400 Gregorian years have 146097 days. Day 0 falls in era 4, at day 135080 of it.
    const qint64 era = floorDivision(shifted, 146097);
    const qint64 dayOfEra = shifted - era * 146097;
    // The corrections take out leap days before dividing by 365: (135080 - 92 + 3 - 0) / 365 gives
    // year 369 of the era.
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month 0 is March. For day 0 the day of the year is 306, so this is 10, which turns into 1
    // January; January and February belong to the next calendar year, hence 369 + 1600 + 1 = 1970.
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    *month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    *year = int(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

} // namespace

// Fills from the last place backwards, padding with zeros: 7 in two places is "07". The value must
// not be negative, and digits beyond count are lost.
void SmsCommon::putDigits(QChar *out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = QLatin1Char(char('0' + value % 10));
}

namespace {

// "MM-dd-yyyy" of a four-digit year, or false.
bool spellDate(QChar *out, int year, int month, int day)
{
    // Qt's formatting gives the same ASCII digits for a four-digit year.
    if (year < 1000 || year > 9999)
        return false;
    SmsCommon::putDigits(out, month, 2);
    out[2] = QLatin1Char('-');
    SmsCommon::putDigits(out + 3, day, 2);
    out[5] = QLatin1Char('-');
    SmsCommon::putDigits(out + 6, year, 4);
    return true;
}

} // namespace

bool SmsCommon::spellTime(const MsgItem *item, QChar *out)
{
    int seconds = 0;
    const QDateTime &stored = item->date;
    const Qt::TimeSpec spec = stored.timeSpec();
    if ((spec == Qt::UTC || spec == Qt::OffsetFromUTC) && stored.isValid()) {
        // A time at a fixed offset has no zone to consult: the fields follow from the count of
        // seconds.
        const qint64 total = floorDivision(stored.toMSecsSinceEpoch(), 1000) + DATE_SHIFT_SECONDS
            + (spec == Qt::UTC ? 0 : stored.offsetFromUtc());
        const qint64 days = floorDivision(total, 86400);
        seconds = int(total - days * 86400);
        // Messages come in runs of the same day: its date is spelled once per run.
        struct Day {
            qint64 days = std::numeric_limits<qint64>::min();
            bool spelled = false;
            QChar text[10];
        };
        thread_local Day last;
        if (days != last.days) {
            int year = 0;
            int month = 0;
            int day = 0;
            civilDate(days, &year, &month, &day);
            last.spelled = spellDate(last.text, year, month, day);
            last.days = days;
        }
        if (!last.spelled)
            return false;
        std::copy(last.text, last.text + 10, out);
    } else {
        const QDateTime time = messageTime(item);
        if (!time.isValid())
            return false;
        int year = 0;
        int month = 0;
        int day = 0;
        time.date().getDate(&year, &month, &day);
        if (!spellDate(out, year, month, day))
            return false;
        seconds = time.time().msecsSinceStartOfDay() / 1000;
    }
    out[10] = QLatin1Char(' ');
    putDigits(out + 11, seconds / 3600, 2);
    out[13] = QLatin1Char(':');
    putDigits(out + 14, seconds / 60 % 60, 2);
    out[16] = QLatin1Char(':');
    putDigits(out + 17, seconds % 60, 2);
    return true;
}

QString SmsCommon::formatTime(const MsgItem *item)
{
    // The text of the last call is filled again once its copies are gone: rows allocate nothing.
    thread_local QString text;
    text.resize(19);
    // data() detaches the buffer while a caller still holds the previous text, so a string already
    // returned does not change.
    if (spellTime(item, text.data()))
        return text;
    // Reached for an invalid time or a year outside 1000 to 9999.
    return QLocale::c().toString(messageTime(item), QStringLiteral("MM-dd-yyyy hh:mm:ss"));
}

// Null when the session has no handle under that number; participantLabel accepts that.
const MsgHandle *SmsCommon::participant(const MsgSession *session, const MsgItem *item)
{
    return session->handles.value(item->handleId, nullptr);
}

// A display name of blanks alone counts as missing and the address is used instead.
QString SmsCommon::participantLabel(const MsgHandle *handle)
{
    if (!handle)
        return QString();
    return handle->displayName.trimmed().isEmpty() ? handle->address : handle->displayName;
}

QString SmsCommon::conversationName(const MsgSession *session)
{
    const QString name = session->name.trimmed();
    if (!name.isEmpty())
        return name;
    QStringList names;
    for (const MsgHandle *handle : session->handles) {
        if (handle)
            names.append(handle->displayName.isEmpty() ? handle->address : handle->displayName);
    }
    return names.join(QStringLiteral(", "));
}

// The two sharing flags choose one of four sentences: stopped set and from-other clear gives "You
// stopped sharing location with" and the name. A kind that is no notice gives an empty string.
QString SmsCommon::noticeText(const MsgItem *item, const QString &name)
{
    if (item->kind == MsgItem::KeptAudio)
        return tr("%1 kept an audio message with you").arg(name);
    if (item->kind != MsgItem::LocationSharing)
        return QString();
    if (item->sharingStopped)
        return item->sharingFromOther ? tr("%1 stopped sharing location with you").arg(name)
                                      : tr("You stopped sharing location with %1").arg(name);
    return item->sharingFromOther ? tr("%1 started sharing location with you").arg(name)
                                  : tr("You started sharing location with %1").arg(name);
}

// Looks for parts of the type, so "text/plain; charset=utf-8" is still plain text. The comparison
// is case-sensitive, and audio other than AMR ends up as OtherFile.
SmsCommon::AttachmentClass SmsCommon::attachmentClass(const MsgAttachment *attachment)
{
    const QString &type = attachment->mimeType;
    if (type.contains(QLatin1String("text/plain")))
        return PlainText;
    if (type.contains(QLatin1String("audio/amr")))
        return AmrAudio;
    if (type.contains(QLatin1String("text/x-vlocation")))
        return Location;
    if (type.contains(QLatin1String("image")) || type.contains(QLatin1String("video")))
        return Visual;
    return OtherFile;
}

// Saves either the given bytes, always named as PNG, or, when there are none, a copy of
// sourcePath. Returns the text for the cell, with the name in parentheses for bytes and bare for a
// copy, or an empty string on failure. A counter passed in moves on past each name tried, so the
// next attachment of the message starts after it.
QString SmsCommon::saveAttachment(QString sourcePath, QString targetDir, QString kind,
                                  int messageIndex, int *counter, QByteArray bytes)
{
    int localCounter = 0;
    int &next = counter ? *counter : localCounter;
    const QString ext = bytes.isEmpty() ? safeExtension(sourcePath) : QStringLiteral(".png");
    const QDir dir(targetDir);
    QString name;
    // Message indexes start again in every session, so LocalFile_3_0.jpg may already be there from
    // an earlier one; the number then rises until the name is free.
    do {
        name = QStringLiteral("%1_%2_%3%4").arg(kind).arg(messageIndex).arg(next).arg(ext);
        ++next;
    } while (QFileInfo::exists(dir.filePath(name)));

    if (bytes.isEmpty()) {
        if (!CCommonUtils::copyFile(sourcePath, dir, name))
            return QString();
        return tr("[Attachment]: %1").arg(name);
    }
    QFile file(dir.filePath(name));
    // NewOnly makes the open fail, rather than overwrite, if the file has appeared since the name
    // was checked.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // A partly written picture is removed, so the cell does not name a damaged file.
    if (!written) {
        file.remove();
        return QString();
    }
    return tr("[Attachment]: (%1)").arg(name);
}

// Reduces a vCard to its name and map position, one item per line. A missing or unreadable file
// gives an empty string.
QString SmsCommon::readLocation(QString vcardPath)
{
    if (vcardPath.isEmpty() || !QFileInfo(vcardPath).isFile())
        return QString();
    QFile file(vcardPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    const QStringList pieces = stream.readAll().split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    const QLatin1String marker("ll=");
    QStringList kept;
    for (const QString &piece : pieces) {
        // Also removes the carriage return left by splitting at line feeds only.
        const QString line = piece.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("FN:"))) {
            kept.append(line.mid(3));
        } else if (line.startsWith(QLatin1String("item1.URL")) && line.contains(marker)) {
            const int start = line.indexOf(marker) + marker.size();
            // The position ends at a second "ll=" if there is one, otherwise at the end of the
            // line, which mid() takes for -1.
            const int end = line.indexOf(marker, start);
            const QString position = line.mid(start, end < 0 ? -1 : end - start);
            // vCard text writes a comma as a backslash and a comma, so both characters form the
            // separator; a position without it is skipped.
            const QLatin1String comma("\\,");
            if (position.contains(comma)) {
                const QStringList parts = position.split(comma);
                kept.append(QStringLiteral("LON: %1").arg(parts.at(0)));
                kept.append(QStringLiteral("LAT: %1").arg(parts.at(1)));
            }
        }
    }
    return kept.join(QLatin1Char('\n'));
}

// Builds the cell text from parts joined by the style's separator: a notice is its sentence alone,
// any other message its text followed by its attachments. Attachment files are saved on the way,
// so calling this twice for one message saves them twice.
QString SmsCommon::assembleContent(const MsgSession *session, int messageIndex,
                                   const QString &attachmentDir, const ContentStyle &style)
{
    const MsgItem *item = session->messages.at(messageIndex);
    if (!isNotice(item) && item->attachments.isEmpty()) {
        // The parts are then the text alone, or nothing.
        const QString &text = item->text.isEmpty() ? item->fallbackText : item->text;
        if (!text.isEmpty() && UnitScan::indexOf<kObjectReplacement.unicode()>(text) < 0)
            return text;
        // Text that is empty or still holds an attachment placeholder counts as no part; the style
        // decides whether it is shown as it stands.
        return style.keepBareText ? text : QString();
    }
    QStringList parts;
    QString result;
    if (isNotice(item)) {
        parts.append(noticeText(item, participantLabel(participant(session, item))));
    } else {
        result = item->text.isEmpty() ? item->fallbackText : item->text;
        if (!result.isEmpty() && !result.contains(kObjectReplacement))
            parts.append(result);

        // Shared by all attachments of this message, so their file names get rising numbers.
        int counter = 0;
        for (const MsgAttachment *attachment : item->attachments) {
            if (!attachment)
                continue;
            switch (attachmentClass(attachment)) {
            case PlainText:
                // A plain text attachment stands in only for a message without text of its own.
                if (result.isEmpty())
                    parts.append(QString::fromUtf8(attachment->data));
                break;
            case AmrAudio:
                parts.append(tr("Audio Message.amr"));
                saveAttachment(attachment->localPath, attachmentDir, QStringLiteral("LocalFile"),
                               messageIndex, &counter, QByteArray());
                break;
            case Location:
                parts.append(readLocation(attachment->localPath));
                break;
            case Visual: {
                QString cell;
                // This copy may be re-encoded below; the attachment keeps its own data.
                QByteArray bytes = attachment->data;
                QImage image;
                bool loaded = !bytes.isEmpty() && image.loadFromData(bytes);
                // The preview file is tried when there are no inline bytes or they do not decode.
                if (!loaded && !attachment->previewPath.isEmpty())
                    loaded = image.load(attachment->previewPath);
                // The thumbnail is always named .png, so other formats are re-encoded.
                if (loaded && (bytes.isEmpty() || !bytes.startsWith(kPngSignature)))
                    loaded = encodePng(image, bytes);
                if (loaded)
                    cell += saveAttachment(QString(), attachmentDir, QStringLiteral("Thumbnail"),
                                           messageIndex, &counter, bytes);
                // The original follows its thumbnail in the same part without a separator:
                // "[Attachment]: (Thumbnail_3_0.png)[Attachment]: LocalFile_3_1.jpg".
                cell += saveAttachment(attachment->localPath, attachmentDir,
                                       QStringLiteral("LocalFile"), messageIndex, &counter,
                                       QByteArray());
                parts.append(cell);
                break;
            }
            case OtherFile:
                // A missing file adds no part, so no stray separator appears for it.
                if (QFileInfo::exists(attachment->localPath))
                    parts.append(saveAttachment(attachment->localPath, attachmentDir,
                                                QStringLiteral("LocalFile"), messageIndex,
                                                &counter, QByteArray()));
                break;
            }
        }
    }
    if (!parts.isEmpty())
        return parts.join(style.separator);
    return style.keepBareText ? result : QString();
}

int SmsCommon::writeSessionFile(const QString &path, const QList<const MsgSession *> &sessions,
                                HostProgress &progress, const QString &header,
                                const RowWriter &row, QString &failureReason,
                                bool firstToLast)
{
    failureReason.clear();
    const QString folder = QFileInfo(path).absolutePath();
    // A folder that cannot be made shows again when the file cannot be opened in it.
    QString folderProblem;
    if (!QFileInfo::exists(folder))
        CCommonUtils::makeFolder(folder, folderProblem);
    TextFile file(TextSink::Utf16LE);
    if (!file.open(path)) {
        failureReason = folderProblem.isEmpty() ? file.errorString() : folderProblem;
        return -1;
    }
    TextSink &out = file.sink();
    out << QChar(QChar::ByteOrderMark) << header;

    const auto report = [&](int total, int current) { progress.report(total, current); };
    const int total = sessions.size();
    int current = 0;
    report(total, current);
    const QList<const MsgSession *> copy = sessions;
    const QString attachmentDir = folder + QStringLiteral("/Attachment");
    bool folderSettled = false;
    for (const MsgSession *session : copy) {
        if (progress.stopRequested()) {
            out.flush();
            failureReason = progress.stoppedAfter("conversations");
            return -2;
        }
        if (!session)
            continue;
        const QList<int> order = visitingOrder(session, firstToLast);
        // Only attachments put files in the folder; a session without any leaves it as the
        // sessions before left it (gone, or holding their files), so it need not be made,
        // looked into and removed again for every session.
        bool attaches = false;
        for (int index : order) {
            const MsgItem *item = session->messages.at(index);
            attaches = attaches || !item->attachments.isEmpty();
            // Every row reads its text: asking for all of them now overlaps the waits for memory.
            prefetch(item->text.constData());
        }
        // A folder that is not there and receives nothing would only be made and removed again.
        const bool visitFolder = attaches || (!folderSettled && QFileInfo::exists(attachmentDir));
        if (attaches && !QFileInfo::exists(attachmentDir))
            QDir().mkpath(attachmentDir);
        for (int index : order)
            row(out, session, index, attachmentDir);
        ++current;
        if (visitFolder
            && QDir(attachmentDir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System
                                           | QDir::NoDotAndDotDot))
            QDir().rmpath(attachmentDir);
        folderSettled = true;
        if (!out.ok()) {
            failureReason = file.errorString();
            return -1;
        }
        report(total, current);
    }
    if (!file.commit()) {
        failureReason = file.errorString();
        return -1;
    }
    report(total, current);
    return 0;
}
