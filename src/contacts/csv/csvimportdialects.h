#pragma once

#include <QStringList>

class IosContact;
class DataImporter;

// Turns one row of a foreign address-book layout into a new contact.
typedef IosContact *(*CsvDialectMapper)(const QStringList &headers, const QStringList &cells,
                                        DataImporter *importer);

// The mapper for a file's first header; null when no known layout starts with it.
CsvDialectMapper csvDialectFor(const QString &firstHeader);
