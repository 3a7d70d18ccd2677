#include "ccommonutils.h"

#include "prdata.h"
#include "utils.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <sys/stat.h>

QString CCommonUtils::uniqFileName(const QDir &dir, const QString &name, const QString &suffix,
                                   int &counter)
{
    if (counter < 0)
        counter = 0;
    for (;; ++counter) {
        // A long name is shortened to fit, its number and suffix kept, before it is tested.
        const QString fileName = Utils::fittedFileName(
            name, counter == 0 ? suffix : QStringLiteral("(%1)%2").arg(QString::number(counter), suffix));
        const QString path = dir.absoluteFilePath(fileName);
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool CCommonUtils::copyFile(const QString &srcPath, const QDir &dir, const QString &name)
{
    const QFileInfo source(srcPath);
    if (!source.isFile() || name.isEmpty())
        return false;
    // The same file as QFile::copy leaves, without its temporary file and its sync to disk,
    // which cost far more than the copy of a small picture: an existing target is left alone,
    // the copy takes the source's permissions, and a failed copy leaves nothing.
    QFile in(srcPath);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QFile out(dir.absoluteFilePath(name));
    // NewOnly makes the open itself fail when the target exists, so there is no gap between a
    // check and the creation. Failing here also returns before any remove, which leaves the
    // existing file alone.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return false;
    QByteArray block(1 << 16, Qt::Uninitialized);
    bool copied = true;
    for (;;) {
        const qint64 read = in.read(block.data(), block.size());
        // Zero means the end of the file and a negative count a read error; an empty source
        // therefore copies successfully.
        if (read <= 0) {
            copied = read == 0;
            break;
        }
        if (out.write(block.constData(), read) != read) {
            copied = false;
            break;
        }
    }
    // Closing comes before the error check so that an error raised by the close also counts as a
    // failed copy.
    out.close();
    if (!copied || out.error() != QFileDevice::NoError) {
        out.remove();
        return false;
    }
    QFile::setPermissions(out.fileName(), source.permissions());
    return true;
}

bool CCommonUtils::rmDir(const QDir &dir, const QString &name)
{
    if (name.isEmpty())
        return false;
    QDir target(dir.absoluteFilePath(name));
    return target.exists() && target.removeRecursively();
}

bool CCommonUtils::makeFolder(const QString &path, QString &reason)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    // Works down from the root: for /tmp/out/x it looks at /tmp, /tmp/out and /tmp/out/x in turn.
    // Folders made before a failure are not removed.
    for (const QString &part : parts) {
        prefix += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(prefix);
        struct stat info {};
        // stat follows symbolic links, so a link to a folder passes as a folder.
        if (::stat(name.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            reason = QStringLiteral("cannot make the folder %1: %2 is not a folder").arg(path, prefix);
            return false;
        }
        // EEXIST is let through because another process may have made the folder since the stat
        // call.
        if (::mkdir(name.constData(), 0777) != 0 && errno != EEXIST) {
            reason = QStringLiteral("cannot make the folder %1: %2").arg(path, qt_error_string(errno));
            return false;
        }
    }
    return true;
}

bool CCommonUtils::readThumbFileData(QImage &image, const QString &path)
{
    QImage loaded;
    if (path.isEmpty() || !loaded.load(path))
        return false;
    image = loaded;
    return true;
}

bool CCommonUtils::isOthersType(int dataType)
{
    return dataType != PRData::Chats;
}

QString CCommonUtils::getMessagesName(int dataType)
{
    switch (dataType) {
    case PRData::Chats: return QStringLiteral("Chats");
    case PRData::Notes: return QStringLiteral("Notes");
    case PRData::Bookmarks: return QStringLiteral("Bookmarks");
    case PRData::Calendar: return QStringLiteral("Calendar");
    default: return QStringLiteral("Records");
    }
}

namespace {

// The year, month and day of a Julian day in the proleptic Gregorian calendar QDate uses,
// in integer steps (days counted in 400-year eras from 0000-03-01).
void gregorianParts(qint64 julianDay, int &year, int &month, int &day)
{
    const qint64 days = julianDay - 2440588 + 719468;   // 1970-01-01 is Julian day 2440588
    // Rounds down for days before the epoch as well: day -1 gives (-1 - 146096) / 146097 = -1,
    // which keeps dayOfEra within 0 to 146096.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // The corrections take out the leap days, so that dividing by 365 gives the year. For
    // 2000-01-01, Julian day 2451545, days is 730425, era 4, dayOfEra 146037 and yearOfEra 399.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Starting the year in March puts the leap day at its end, so one formula fits all month
    // lengths. Continuing the example, dayOfYear 306 gives shiftedMonth 10 and day 1.
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;   // 0 is March
    day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February belong to the year that began the March before, hence the extra 1: 399
    // + 1600 + 1 = 2000.
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

} // namespace

QString CCommonUtils::datetimeToMinute(const QDateTime &dateTime, bool)
{
    // Four-digit years are spelled directly: the same ASCII digits as the C locale's format.
    if (!dateTime.isValid())
        return QString();
    const QDate date = dateTime.date();
    int year = 0;
    int month = 0;
    int day = 0;
    gregorianParts(date.toJulianDay(), year, month, day);
    // Years outside this range do not fit the fixed four-digit layout below, so the locale formats
    // them.
    if (year < 1000 || year > 9999)
        return QLocale::c().toString(dateTime, QStringLiteral("yyyy-MM-dd hh:mm"));
    const QTime time = dateTime.time();
    // "yyyy-MM-dd hh:mm" is exactly 16 characters. The buffer starts uninitialized, so the calls
    // below must fill every position.
    QString text(16, Qt::Uninitialized);
    QChar *out = text.data();
    // Fills the field from its right end, which pads with zeros: 7 in two places becomes "07".
    // Then it moves out past the field.
    const auto digits = [&out](int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            out[i] = QLatin1Char(char('0' + value % 10));
        out += count;
    };
    const auto mark = [&out](char c) { *out++ = QLatin1Char(c); };
    digits(year, 4);
    mark('-');
    digits(month, 2);
    mark('-');
    digits(day, 2);
    mark(' ');
    digits(time.hour(), 2);
    mark(':');
    digits(time.minute(), 2);
    return text;
}
