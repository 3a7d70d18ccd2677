/*
 * Writes contacts as vCard 3.0 text in the layout of Yahoo's contact export. A table pairs
 * property names with writers: names and plain texts go through shared templates shaped by a small
 * policy type, the rest through functions defined here. Those functions collect their lines and
 * return the text, which is empty when there is nothing to write. The constructor hands the table
 * to the base class with the fixed lines that open and close a card.
 */
#include "export2vcard_yahoo.h"

#include "vcardsyntax.h"

namespace {

const QLatin1String kCharset("CHARSET=utf-8");

// Passed as template argument to the shared writers, so that FN, N, NICKNAME, NOTE and TITLE get
// the same escaping and CHARSET parameter as the lines built below.
struct YahooForm {
    static void escape(VCardLines &lines, QStringView text) { writeVcardEscaped(lines, text); }
    static QLatin1String parameters() { return kCharset; }
};

QString writeBirthday(const QString &, VCardCard &);
QString writeOrganisation(const QString &, VCardCard &);
QString writePhones(const QString &, VCardCard &);
QString writeEmails(const QString &, VCardCard &);
QString writeAddresses(const QString &, VCardCard &);
QString writeUrls(const QString &, VCardCard &);
QString writeIms(const QString &, VCardCard &);
QString writeDates(const QString &, VCardCard &);

} // namespace

// The row with an empty name and a null writer closes the table, so new rows go before it. TEL,
// EMAIL and ADR must be spelled as in kTypeWords, where the name selects the rows.
const VCardPropertyWriter Export2VCARD_Yahoo::yahooPropertyTable[] = {
    {QStringLiteral("FN"), writeFormattedName<YahooForm>},
    {QStringLiteral("N"), writeStructuredName<YahooForm>},
    {QStringLiteral("NICKNAME"), writeText<YahooForm, &IosContact::nickName>},
    {QStringLiteral("NOTE"), writeNote<YahooForm>},
    {QStringLiteral("TITLE"), writeText<YahooForm, &IosContact::jobTitle>},
    {QStringLiteral("BDAY"), writeBirthday},
    {QStringLiteral("ORG"), writeOrganisation},
    {QStringLiteral("TEL"), writePhones},
    {QStringLiteral("EMAIL"), writeEmails},
    {QStringLiteral("ADR"), writeAddresses},
    {QStringLiteral("URL"), writeUrls},
    {QStringLiteral("X-IM"), writeIms},
    {QStringLiteral("X-ANNIVERSARY"), writeDates},
    {QString(), nullptr},
};

namespace {

// Several labels share one word, so a label cannot be recovered from the output: "main" and
// "iPhone" both become OTHER. Each property listed here has an "other" row as its fallback; for
// ADR that row says HOME.
const VCardToken kTypeWords[] = {
    {"TEL", "home", "HOME"},
    {"TEL", "work", "WORK"},
    {"TEL", "iPhone", "OTHER"},
    {"TEL", "mobile", "CELL"},
    {"TEL", "main", "OTHER"},
    {"TEL", "home fax", "FAX"},
    {"TEL", "work fax", "FAX"},
    {"TEL", "other fax", "FAX"},
    {"TEL", "pager", "PAGER"},
    {"TEL", "other", "OTHER"},
    {"EMAIL", "home", "INTERNET"},
    {"EMAIL", "work", "INTERNET"},
    {"EMAIL", "iCloud", "INTERNET"},
    {"EMAIL", "other", "INTERNET"},
    {"ADR", "home", "HOME"},
    {"ADR", "work", "WORK"},
    {"ADR", "other", "HOME"},
};

// The TYPE word of a label; a label not listed takes the word of "other".
QLatin1String typeWord(const QString &propertyName, const QString &label)
{
    // Remembered while the search goes on, since an exact match may still follow. TEL with the
    // label "car" passes all its rows and ends with OTHER; a property without rows gives an empty
    // word.
    const VCardToken *other = nullptr;
    for (const VCardToken &row : kTypeWords) {
        if (!isWord(propertyName, row.property))
            continue;
        if (isWord(label, row.label))
            return QLatin1String(row.word);
        if (qstrcmp(row.label, "other") == 0)
            other = &row;
    }
    return other ? QLatin1String(other->word) : QLatin1String();
}

// "NAME;TYPE;[PREF;]CHARSET=utf-8:" + the value escaped: the first line of a list row carries
// the PREF mark.
void writePreferred(VCardLines &lines, const QString &name,
                    const IosContactSimpleProperty &property, bool first)
{
    // A first phone labelled "mobile" gives "TEL;CELL;PREF;CHARSET=utf-8:555-0100"; the same phone
    // further down the list lacks "PREF;".
    lines << name << ';' << typeWord(name, propertyLabel(property))
          << (first ? QLatin1String(";PREF;") : QLatin1String(";")) << kCharset << ':';
    writeVcardEscaped(lines, property.value);
    // A bare LF, unlike the CR LF of the header lines: importFromVcard recognises the library's
    // own files by this mix.
    lines << '\n';
}

QString writeBirthday(const QString &name, VCardCard &card)
{
    if (!card.contact.birthday.isValid())
        return QString();
    VCardLines lines;
    startLine(lines, name, kCharset);
    writeVcardDate(lines, card.contact.birthday, VCardDateForm::Digits);
    lines << '\n';
    return lines.take();
}

QString writeOrganisation(const QString &name, VCardCard &card)
{
    // The Yahoo form has no place for the department.
    if (card.contact.company.isEmpty() && card.contact.department.isEmpty())
        return QString();
    return escapedLine(name, card.contact.company, writeVcardEscaped, kCharset);
}

QString writePhones(const QString &name, VCardCard &card)
{
    VCardLines lines;
    bool first = true;
    for (const IosContactSimpleProperty *phone : card.contact.phones) {
        writePreferred(lines, name, *phone, first);
        first = false;
    }
    return lines.take();
}

QString writeEmails(const QString &name, VCardCard &card)
{
    VCardLines lines;
    bool first = true;
    for (const IosContactSimpleProperty *email : card.contact.emails) {
        // Yahoo refuses addresses without an at sign; they do not take the PREF mark either.
        if (!email->value.contains(QLatin1Char('@')))
            continue;
        writePreferred(lines, name, *email, first);
        // Cleared only after a line was written, so the mark goes to the first address that passes
        // the test.
        first = false;
    }
    return lines.take();
}

QString writeAddresses(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactAddress *address : card.contact.addresses) {
        lines << name << ';' << typeWord(name, propertyLabel(*address)) << ';' << kCharset << ':';
        writeAddressValue(lines, *address, writeVcardEscaped);
        lines << '\n';
    }
    return lines.take();
}

QString writeUrls(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactSimpleProperty *url : card.contact.urls) {
        startLine(lines, name, kCharset);
        writeVcardEscaped(lines, url->value);
        lines << '\n';
    }
    return lines.take();
}

QString writeIms(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactIM *im : card.contact.ims) {
        // The label only decides whether the account is written; neither of the two lines carries
        // it.
        if (propertyLabel(*im).isEmpty())
            continue;
        // "X-IM;service;CHARSET=utf-8:user", then "X-service-ID;CHARSET=utf-8:user".
        lines << name << ';';
        writeVcardEscaped(lines, im->service);
        lines << ';' << kCharset << ':';
        writeVcardEscaped(lines, im->userName);
        lines << QLatin1String("\nX-");
        writeVcardEscaped(lines, im->service);
        lines << QLatin1String("-ID;") << kCharset << ':';
        writeVcardEscaped(lines, im->userName);
        lines << '\n';
    }
    return lines.take();
}

QString writeDates(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactDate *date : card.contact.dates) {
        // The label of the date is not written, so importFromVcard gives each date read back from
        // this form the custom label "anniversary".
        startLine(lines, name, kCharset);
        writeVcardDate(lines, date->date, VCardDateForm::Hyphens);
        lines << '\n';
    }
    return lines.take();
}

} // namespace

// The header lines, SOURCE and PRODID included, must keep their CR LF endings and their order: the
// importer follows them from BEGIN to the first property to recognise this form.
Export2VCARD_Yahoo::Export2VCARD_Yahoo(const QList<const IosContact *> &contacts,
                                       const QMap<QString, qint64> &groupIds)
    : VCardExporter(contacts, groupIds, VCardFileForm{false, false, true},
                    VCardCardForm{QLatin1String("BEGIN:VCARD\r\nVERSION:3.0\r\n"
                                                "SOURCE:Yahoo Contacts (https://contacts.yahoo.com)\r\n"
                                                "PRODID:-//Yahoo/Contacts/YAB3/2015\r\n"),
                                  yahooPropertyTable, QLatin1String("END:VCARD\r\n\r\n")})
{
}

QString yahooTypeFor(const QString &propertyName, const QString &label)
{
    return typeWord(propertyName, label);
}
