#pragma once

#include "pdexport_global.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QString>

class PDEXPORT_EXPORT CCommonUtils
{
public:
    // "name.ext", then "name(1).ext", "name(2).ext", ...; the counter says where to go on from.
    // A name too long for the file system is shortened, so the numbers keep it unique.
    static QString uniqFileName(const QDir &dir, const QString &name, const QString &suffix,
                                int &counter);
    // Never overwrites: false when the target exists or the source cannot be read.
    static bool copyFile(const QString &srcPath, const QDir &dir, const QString &name);
    static bool rmDir(const QDir &dir, const QString &name);
    // Makes the folder and its missing parents; false with reason saying which and why
    // ("cannot make the folder out/x: out is not a folder").
    static bool makeFolder(const QString &path, QString &reason);
    // Thumbnails are stored as ordinary image files (PNG, JPEG, ...).
    static bool readThumbFileData(QImage &image, const QString &path);
    // Every kind but chats goes through the notes and table translators.
    static bool isOthersType(int dataType);
    static QString getMessagesName(int dataType);
    static QString datetimeToMinute(const QDateTime &dateTime, bool localized = true);
};
