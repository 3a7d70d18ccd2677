#pragma once

#include <QMap>
#include <QStringList>

class IosContact;

// Turns one row of a foreign address-book layout into a new contact.
typedef IosContact *(*CsvDialectMapper)(const QStringList &headers, const QStringList &cells,
                                        const QMap<QString, qint64> &groups);

// The mapper for a file's first header; null when no known layout starts with it.
CsvDialectMapper csvDialectFor(const QString &firstHeader);
