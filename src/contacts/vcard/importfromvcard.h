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

    // Why the last import read nothing: the system's words when the file could not be read,
    // else what the file was found to hold; empty after an import that read something.
    const QString &failureReason() const { return m_failureReason; }

    // The line being parsed, for parsers that need its parameters.
    const VCardContentLine &currentLine() const { return *m_line; }
    // Labels the property from the item group of the current line, now or when its
    // X-ABLabel line comes.
    void joinGroup(IosContactProperty *property);
    void labelGroup(const QString &label);
    // Whether the card being read was written by this library's own vCard forms, whose TYPE words
    // read back exactly as those forms mean them; other producers' words are read by what they say.
    bool readsOwnForm() const { return m_ownForm; }
    // The card's FN, a name for a card that has no N.
    void setFormattedName(const QString &name) { m_formattedName = name; }
    // The host's group names and ids.
    const QMap<QString, qint64> &groups() const { return m_groups; }

private:
    void beginCard();
    void finishCard(IosContact *card);
    void parseLine(const VCardContentLine &line);
    void labelProperty(IosContactProperty &property, const QString &label);

    QString m_srcFile;
    const QMap<QString, qint64> &m_groups;
    QString m_failureReason;
    IosContact *m_card = nullptr;
    const VCardContentLine *m_line = nullptr;
    QHash<QString, IosContactProperty *> m_groupProperties;
    QHash<QString, QString> m_groupLabels;
    QString m_formattedName;
    bool m_ownForm = false;
};

// The label word of a TYPE text: the reverse of the generic writer's TYPE words.
QString vcardLabelFor(const QString &propertyName, const QString &type);
