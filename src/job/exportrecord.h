#pragma once

#include "pdexport_global.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The list an export keeps in its folder of the files each of its results put there, so that
// the next export into the folder replaces exactly those: a result written again drops the
// files of its earlier run that it did not write now (a conversation a filtered export leaves
// out), a result not written again keeps its files, and a file not listed (a person's own) is
// never touched.
class PDEXPORT_EXPORT ExportRecord
{
public:
    explicit ExportRecord(const QString &folder);

    // Reads the list an earlier export left; a missing or foreign list is an empty one.
    void load();
    // The result now holds exactly these files (absolute paths inside the folder): the ones
    // its earlier run listed and that are not among them are removed, with the folders that
    // this empties.
    void replace(const QString &result, const QStringList &files);
    // Whether an earlier run listed the file (relative to the folder) as its own.
    bool holds(const QString &entry) const;
    // Writes the list; false when it cannot.
    bool save() const;

    static QString fileName();

private:
    bool isOwnEntry(const QString &entry) const;

    QString m_folder;
    QMap<QString, QStringList> m_files;  // result -> files, relative to the folder
};
