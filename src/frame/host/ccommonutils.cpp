/*
 * Finds free file names, copies and removes files, loads an image and names record kinds. Nothing
 * is remembered between calls: the name counter belongs to the caller, and the file helpers report
 * failure as a plain false.
 */
#include "ccommonutils.h"

#include "prdata.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

// The counter comes back holding the number used. With name "a", suffix ".txt" and counter 0, an
// existing a.txt leads to a(1).txt and leaves the counter at 1. The file is not created here, so
// until the caller creates it the same call gives the same path.
QString CCommonUtils::uniqFileName(const QDir &dir, const QString &name, const QString &suffix,
                                   int &counter)
{
    if (counter < 0)
        counter = 0;
    for (;; ++counter) {
        // The three strings go into one arg call, so a "%2" inside the name stays as it is.
        const QString fileName = counter == 0
            ? name + suffix
            : QStringLiteral("%1(%2)%3").arg(name, QString::number(counter), suffix);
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
    return QFile::copy(srcPath, dir.absoluteFilePath(name));
}

bool CCommonUtils::rmDir(const QDir &dir, const QString &name)
{
    if (name.isEmpty())
        return false;
    QDir target(dir.absoluteFilePath(name));
    return target.exists() && target.removeRecursively();
}

bool CCommonUtils::readThumbFileData(QImage &image, const QString &path)
{
    QImage loaded;
    if (path.isEmpty() || !loaded.load(path))
        return false;
    // Assigned only after a successful load, so a failure keeps the caller's picture.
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

QString CCommonUtils::datetimeToMinute(const QDateTime &dateTime, bool)
{
    return QLocale::c().toString(dateTime, QStringLiteral("yyyy-MM-dd hh:mm"));
}
