/*
 * Turns contacts into generic vCard 3.0 text by giving the base exporter a table that pairs
 * property names with writer functions. A writer receives the property name and the card being
 * built, and returns its finished lines, or no text when the contact has nothing to say there.
 * Labels become TYPE parameters through one small word table, keyed by property name as well as
 * label. The two free functions at the end use that same table, so a label and its word can be
 * converted in both directions.
 */
#include "export2vcard.h"

#include "vcardsyntax.h"

#include "contacts/contactgroups.h"

#include <QStringList>
#include <QVector>

namespace {

// The labels written as a TYPE word of vCard's own, and read back from it.
const VCardToken kTypeWords[] = {
    {"TEL", "main", "pref"},
    {"TEL", "mobile", "cell"},
    {"EMAIL", "home", "internet"},
};

// Gives the shared writer templates this dialect's escaping and an empty parameter string. They
// take it as a template argument, so both members are static and no object is needed.
struct GenericForm {
    static void escape(VCardLines &lines, QStringView text) { writeVcardEscaped(lines, text); }
    static QLatin1String parameters() { return QLatin1String(); }
};

// Declared ahead because the property table takes their addresses, while the definitions further
// down follow the table.
QString writeOrganisation(const QString &, VCardCard &);
QString writePhones(const QString &, VCardCard &);
QString writeEmails(const QString &, VCardCard &);
QString writeAddresses(const QString &, VCardCard &);
QString writeUrls(const QString &, VCardCard &);
QString writeIms(const QString &, VCardCard &);
QString writeDates(const QString &, VCardCard &);
QString writeRelatedNames(const QString &, VCardCard &);
QString writePhoto(const QString &, VCardCard &);
QString writeCategories(const QString &, VCardCard &);

} // namespace

// No count goes with the table: the row with a null name and writer marks its end, so new rows
// belong above it. The names also serve as lookup keys in kTypeWords, so renaming TEL or EMAIL
// here without changing that table would lose their special TYPE words.
const VCardPropertyWriter Export2VCARD::vcardPropertyTable[] = {
    {QStringLiteral("FN"), writeFormattedName<GenericForm>},
    {QStringLiteral("N"), writeStructuredName<GenericForm>},
    {QStringLiteral("NICKNAME"), writeText<GenericForm, &IosContact::nickName>},
    {QStringLiteral("NOTE"), writeNote<GenericForm>},
    {QStringLiteral("TITLE"), writeText<GenericForm, &IosContact::jobTitle>},
    {QStringLiteral("BDAY"), writeIsoBirthday},
    {QStringLiteral("ORG"), writeOrganisation},
    {QStringLiteral("TEL"), writePhones},
    {QStringLiteral("EMAIL"), writeEmails},
    {QStringLiteral("ADR"), writeAddresses},
    {QStringLiteral("URL"), writeUrls},
    {QStringLiteral("X-IM"), writeIms},
    {QStringLiteral("X-DT"), writeDates},
    {QStringLiteral("X-RSH"), writeRelatedNames},
    {QStringLiteral("PHOTO"), writePhoto},
    {QStringLiteral("CATEGORIES"), writeCategories},
    {QString(), nullptr},
};

namespace {

// ";TYPE=type", the type being a table word or else the label escaped. A label holding a colon
// is quoted: unquoted, the colon would end the parameters there.
void writeTypeParameter(VCardLines &lines, const QString &propertyName, const QString &label)
{
    // The property takes part in the match: "home" becomes "internet" for EMAIL, but for URL it
    // has no row and is written as the label itself.
    if (const VCardToken *row = findToken(kTypeWords, propertyName, label)) {
        lines << QLatin1String(";TYPE=") << QLatin1String(row->word);
        return;
    }
    const bool quoted = label.contains(QLatin1Char(':'));
    lines << (quoted ? QLatin1String(";TYPE=\"") : QLatin1String(";TYPE="));
    writeVcardEscaped(lines, label);
    if (quoted)
        lines << '"';
}

QString writeOrganisation(const QString &name, VCardCard &card)
{
    // One filled part is enough for a line. With no company and the department "Sales" the value
    // is ";Sales", which keeps the department in the second position.
    if (card.contact.company.isEmpty() && card.contact.department.isEmpty())
        return QString();
    VCardLines lines;
    startLine(lines, name);
    writeVcardEscaped(lines, card.contact.company);
    lines << ';';
    writeVcardEscaped(lines, card.contact.department);
    lines << '\n';
    return lines.take();
}

// One "NAME;TYPE=type:value" line per entry of a list of simple properties.
QString writeSimpleList(const QString &name, const QVector<IosContactSimpleProperty *> &list)
{
    VCardLines lines;
    for (const IosContactSimpleProperty *property : list) {
        // The name is written on its own here, since the TYPE parameter has to come between it and
        // the colon.
        lines << name;
        writeTypeParameter(lines, name, propertyLabel(*property));
        lines << ':';
        writeVcardEscaped(lines, property->value);
        lines << '\n';
    }
    return lines.take();
}

QString writePhones(const QString &name, VCardCard &card)
{
    return writeSimpleList(name, card.contact.phones);
}

QString writeEmails(const QString &name, VCardCard &card)
{
    return writeSimpleList(name, card.contact.emails);
}

QString writeUrls(const QString &name, VCardCard &card)
{
    return writeSimpleList(name, card.contact.urls);
}

QString writeRelatedNames(const QString &name, VCardCard &card)
{
    return writeSimpleList(name, card.contact.relatedNames);
}

QString writeAddresses(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactAddress *address : card.contact.addresses) {
        lines << name;
        writeTypeParameter(lines, name, propertyLabel(*address));
        lines << ':';
        // The escaping function is passed in, so one address writer can serve several dialects.
        writeAddressValue(lines, *address, writeVcardEscaped);
        lines << '\n';
    }
    return lines.take();
}

// Writes the value as service, semicolon, user name. Each part is escaped separately and the
// separator is written bare between them: label "home", service "Skype" and user "ann" give
// "X-IM;TYPE=home:Skype;ann".
QString writeIms(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactIM *im : card.contact.ims) {
        // The label stands as it is, neither mapped nor escaped.
        const QString label = propertyLabel(*im);
        const bool quoted = label.contains(QLatin1Char(':'));
        lines << name << (quoted ? QLatin1String(";TYPE=\"") : QLatin1String(";TYPE="));
        writeRaw(lines, label);
        if (quoted)
            lines << '"';
        lines << ':';
        writeVcardEscaped(lines, im->service);
        lines << ';';
        writeVcardEscaped(lines, im->userName);
        lines << '\n';
    }
    return lines.take();
}

QString writeDates(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactDate *date : card.contact.dates) {
        lines << name;
        writeTypeParameter(lines, name, propertyLabel(*date));
        lines << ':';
        writeVcardDate(lines, date->date, VCardDateForm::Hyphens);
        lines << '\n';
    }
    return lines.take();
}

QString writePhoto(const QString &name, VCardCard &card)
{
    if (card.contact.photo.isEmpty())
        return QString();
    // Base64 text has no colon, semicolon, comma, backslash or line break, so it needs no
    // escaping. The array is kept in a local because the QLatin1String made from it below only
    // refers to its bytes.
    const QByteArray data = card.contact.photo.toBase64();
    VCardLines lines;
    startLine(lines, name, QLatin1String("TYPE=JPEG;ENCODING=BASE64"));
    lines << QLatin1String(data) << '\n';
    return lines.take();
}

// Writes a separate line for each group instead of one list of names.
QString writeCategories(const QString &name, VCardCard &card)
{
    if (card.contact.groupIds.isEmpty())
        return QString();
    const QMap<QString, qint64> &groups = card.groups;
    VCardLines lines;
    // The map runs from name to id, so this is a search by value through the whole map. If two
    // names share an id, the first in key order is used.
    const auto writeGroup = [&](qint64 id) {
        startLine(lines, name);
        writeVcardEscaped(lines, groups.key(id));
        lines << '\n';
    };
    // A single group needs no sorted copy of the set.
    if (card.contact.groupIds.size() == 1) {
        writeGroup(*card.contact.groupIds.cbegin());
    } else {
        // A set has no dependable order of its own; sorting the ids keeps the order of the lines
        // steady between exports.
        for (qint64 id : ContactGroups::sortedIds(card.contact))
            writeGroup(id);
    }
    return lines.take();
}

} // namespace

Export2VCARD::Export2VCARD(const QList<const IosContact *> &contacts,
                           const QMap<QString, qint64> &groupIds)
    : VCardExporter(contacts, groupIds, VCardFileForm{false, true, false},
                    VCardCardForm{QLatin1String("BEGIN:VCARD\r\nVERSION:3.0\r\n"),
                                  vcardPropertyTable, QLatin1String("END:VCARD\r\n")})
{
}

// Makes the same choice as writeTypeParameter but returns the bare word: neither ";TYPE=" nor the
// quotes around a label with a colon are included.
QString vcardTypeFor(const QString &propertyName, const QString &label)
{
    const VCardToken *row = findToken(kTypeWords, propertyName, label);
    return row ? QString::fromLatin1(row->word) : vcardEscape(label);
}

QString vcardLabelOfTypeWord(const QString &propertyName, const QString &word)
{
    // The labels as strings made once, so that a label costs no string of its own.
    static const QVector<QString> labels = [] {
        // Filled in table order, because the lookup below uses a row's position as the index into
        // this list.
        QVector<QString> made;
        for (const VCardToken &row : kTypeWords)
            made.append(QString::fromLatin1(row.label));
        return made;
    }();
    // The loop variable must stay a reference into the table, as its address gives the row's
    // index. For TEL and "cell" that is the second row, so index 1 yields "mobile".
    for (const VCardToken &row : kTypeWords) {
        if (isWord(propertyName, row.property) && isWord(word, row.word))
            return labels.at(int(&row - kTypeWords));
    }
    // Null lets the caller tell an unlisted word from a translated one.
    return QString();
}
