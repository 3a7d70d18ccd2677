#pragma once

#include "host/datatypes.h"
#include "host/ioscontact.h"

#include <QList>
#include <QMap>

#include <QHash>
#include <QString>
#include <QStringList>

class importFromVcard;
class VCardContentLine;

// Fills the contact from one content line. parts: the TYPE word ("" when the line has none),
// then the value's pieces split at unescaped semicolons, still escaped.
using PropertyParser = void (*)(const QString &propertyName, IosContact *contact, QStringList parts,
                                importFromVcard *importer);

struct VCardImportEntry {
    QString name;
    PropertyParser parser;
};

// Contacts in from vCard files (2.1, 3.0 and 4.0 syntax), one new record per complete card.
class importFromVcard
{
public:
    importFromVcard(const QString &srcFile, const QMap<QString, qint64> &groupIds);

    // Appends the records read to out (the caller owns them); their number, or -1 when the file
    // cannot be opened. format and mode are not used.
    int importContacts(QList<IosContact *> &out, const DATA_FT &format, const int &mode);

    static const VCardImportEntry vcardImportTable[];

    // The line being parsed, for parsers that need its parameters.
    const VCardContentLine &currentLine() const { return *m_line; }
    // Labels the property from the item group of the current line, now or when its
    // X-ABLabel line comes.
    void joinGroup(IosContactProperty *property);
    void labelGroup(const QString &label);
    // The host's group names and ids.
    const QMap<QString, qint64> &groups() const { return m_groups; }

private:
    void beginCard();
    void parseLine(const VCardContentLine &line);

    QString m_srcFile;
    const QMap<QString, qint64> &m_groups;
    IosContact *m_card = nullptr;
    const VCardContentLine *m_line = nullptr;
    QHash<QString, IosContactProperty *> m_groupProperties;
    QHash<QString, QString> m_groupLabels;
};

// The label word of a TYPE text: the reverse of the generic writer's TYPE words.
QString vcardLabelFor(const QString &propertyName, const QString &type);
