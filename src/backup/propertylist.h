#pragma once

#include "pdexport_global.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// Reads Apple property lists, XML or binary, into QVariant values: a dict is a QVariantMap, an
// array a QVariantList, then QString, qint64, double, bool, QDateTime (UTC), QByteArray; a
// binary UID is a QVariantMap holding "CF$UID". Malformed input gives an invalid QVariant and
// a problem, never a crash: every offset, count and reference is checked and nesting is capped.
class PDEXPORT_EXPORT PropertyList
{
public:
    static QVariant parse(const QByteArray &bytes, QString *problem = nullptr);
    // A missing file is an invalid value with the problem "missing".
    static QVariant readFile(const QString &path, QString *problem = nullptr);

    // The largest file readFile() takes; the plists of a backup are a few kilobytes.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
};
