#pragma once

#include "frame/dataexporter.h"

#include <QString>

class QTextStream;

// A writer function returns nothing (the property is absent) or whole lines, each ended by LF.
using PropertyWriter = QString (*)(const QString &propertyName, const IosContact *contact,
                                   DataExporter *exporter);

// One row of a property table; a table ends with a row whose name is empty.
struct VCardPropertyWriter {
    QString name;
    PropertyWriter writer;
};

// How the files of one vCard form differ.
struct VCardFileForm {
    bool byteOrderMark;  // U+FEFF at the start of every file
    bool lineBeforeCard; // CR LF before every card
    bool idFileNames;    // per contact "id_first last.vcf", overwritten; else "first last.vcf", never
};

// The engine the vCard writers share: files, progress and cancel. Each form gives its card text.
class VCardExporter : public DataExporter
{
public:
    using CardBuilder = QString (*)(const IosContact *contact, DataExporter *exporter);

    VCardExporter(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups,
                  const VCardFileForm &form, CardBuilder buildCard);

    void setProgressCallback(ProgressCallback callback, void *context);

    // fileMode 2: one file at path; 1: one file per contact, path being their folder prefix.
    // 0 done, -1 a file cannot be written or another fileMode, -2 stopped.
    int exportContacts(const int &fileMode, const QString &path);

    // The output of every row up to the terminator, in table order.
    static QString writeProperties(const VCardPropertyWriter *table, const IosContact *contact,
                                   DataExporter *exporter);

private:
    int exportToOneFile(const QString &path);
    int exportPerContact(const QString &path);
    QString perContactFileName(const IosContact &contact, const QString &path);
    bool writeCard(QTextStream &stream, const IosContact *contact);
    bool reportProgress(int total, int current);

    void *m_context = nullptr;
    ProgressCallback m_callback = nullptr;
    VCardFileForm m_form;
    CardBuilder m_buildCard;
};
