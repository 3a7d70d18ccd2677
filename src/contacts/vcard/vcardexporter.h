#pragma once

#include "vcardcard.h"

#include "host/progress.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class TextSink;

// A writer function returns nothing (the property is absent) or whole lines, each ended by LF.
using PropertyWriter = QString (*)(const QString &propertyName, VCardCard &card);

// One row of a property table; a table ends with a row whose name is empty.
struct VCardPropertyWriter {
    QString name;
    PropertyWriter writer;
};

// How the files of one vCard form differ.
struct VCardFileForm {
    bool byteOrderMark;  // U+FEFF at the start of every file
    bool lineBeforeCard; // CR LF before every card
    bool idFileNames;    // per contact "id_first last.vcf", overwritten; else "first last.vcf"
                         // ("Unnamed 1.vcf" without names), numbered, never overwritten
};

// What one card of a form holds: its fixed first lines, the rows of its table, its last lines.
struct VCardCardForm {
    QLatin1String header;
    const VCardPropertyWriter *table;
    QLatin1String footer;
};

// The engine the vCard writers share: cards, files, progress and cancel.
class VCardExporter
{
public:
    VCardExporter(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups,
                  const VCardFileForm &form, const VCardCardForm &card);

    // The complete card of one contact; the item counter starts again at 0.
    QString buildCard(const IosContact *contact);

    void setProgressCallback(ProgressCallback callback, void *context);

    // fileMode 2: one file at path; 1: one file per contact, path being their folder prefix.
    // 0 done, -1 a file cannot be written or another fileMode, -2 stopped.
    int exportContacts(const int &fileMode, const QString &path);
    // Why the last export did not return 0, naming the file or folder; empty after one that did.
    const QString &failureReason() const { return m_failureReason; }

private:
    int exportToOneFile(const QString &path);
    int exportPerContact(const QString &path);
    QString perContactFileName(const IosContact &contact, const QString &path);
    // The file's start: the byte-order mark where the form has one.
    void startFile(TextSink &out);
    bool writeCard(TextSink &out, const IosContact *contact);
    // The card's text piece by piece into out, a QString or a TextSink.
    template <class Out>
    void assembleCard(Out &out, const IosContact *contact);

    const QList<const IosContact *> &m_contacts;
    const QMap<QString, qint64> &m_groups;
    HostProgress m_progress;
    VCardFileForm m_form;
    VCardCardForm m_card;
    QString m_failureReason;
    // The per-contact names this export gave, and the number the last unnamed card took.
    QSet<QString> m_givenNames;
    int m_unnamed = 0;
};
