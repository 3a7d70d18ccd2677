#pragma once

#include "host/datatypes.h"
#include "host/ioscontact.h"

#include <QList>
#include <QMap>
#include <QString>

#include <QStringList>
#include <QVector>

class CsvRowSplitter;

// Fills one member of a contact from the cells of its field.
typedef void (*FieldReader)(const QString &name, IosContact *contact, QStringList cells,
                            const QMap<QString, qint64> &groups);

// One row of the import table: a field name, how many consecutive cells it takes, its reader.
struct CsvImportEntry {
    QString name;
    int cellCount;
    FieldReader reader;
};

// Reads a contact CSV file: the library's own layout by its field names, and the layouts of
// other address books through the dialect chosen by the first header.
class importFromCsv
{
public:
    importFromCsv(const QString &srcFile, const QMap<QString, qint64> &groups);

    // Appends one new contact per usable row; returns how many, or -1 when the file cannot be
    // opened. The type and mode are not used.
    int importContacts(QList<IosContact *> &contacts, const DATA_FT &type, const int &mode);

    // The import table's reader for a field name (null when there is none) and its cell count.
    // Why the last import read nothing: the system's words when the file could not be read,
    // else what the file was found to hold; empty after an import that read something.
    const QString &failureReason() const { return m_failureReason; }

    static FieldReader reader(const QString &name);
    static int cellCount(const QString &name);

private:
    // What the header of one column of the own layout says, worked out once per file.
    struct OwnColumn {
        QString name;
        FieldReader reader = nullptr;
        int count = 0;
        bool startsGroup = false;
    };

    void planOwnColumns(const QStringList &headers);
    // Builds the contact of the row just scanned, in the own layout.
    IosContact *readOwnRow(const CsvRowSplitter &row);
    const QStringList &fieldCells(const CsvRowSplitter &row, int from, int count);

    QString m_srcFile;
    const QMap<QString, qint64> &m_groups;
    QString m_failureReason;
    QVector<OwnColumn> m_ownColumns;
    QVector<QStringList> m_fieldCells;
};
