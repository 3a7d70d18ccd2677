#include "export2vcard_yahoo.h"

#include "vcardsyntax.h"

namespace {

const QString kCharset = QStringLiteral("CHARSET=utf-8");

struct YahooForm {
    static QString escape(const QString &text) { return vcardEscape(text); }
    static QString parameters() { return kCharset; }
};

QString writeBirthday(const QString &, const IosContact *, DataExporter *);
QString writeOrganisation(const QString &, const IosContact *, DataExporter *);
QString writePhones(const QString &, const IosContact *, DataExporter *);
QString writeEmails(const QString &, const IosContact *, DataExporter *);
QString writeAddresses(const QString &, const IosContact *, DataExporter *);
QString writeUrls(const QString &, const IosContact *, DataExporter *);
QString writeIms(const QString &, const IosContact *, DataExporter *);
QString writeDates(const QString &, const IosContact *, DataExporter *);

} // namespace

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

const QString kPref = QStringLiteral("PREF;");

// "TYPE;[PREF;]CHARSET=utf-8": the first line of a list row carries the PREF mark.
QString preferredParameters(const QString &type, bool first)
{
    return type + QLatin1Char(';') + (first ? kPref : QString()) + kCharset;
}

QString writeBirthday(const QString &name, const IosContact *contact, DataExporter *)
{
    return contact->birthday.isValid()
        ? contentLine(name, vcardDate(contact->birthday, QStringLiteral("yyyyMMdd")), kCharset)
        : QString();
}

QString writeOrganisation(const QString &name, const IosContact *contact, DataExporter *)
{
    // The Yahoo form has no place for the department.
    if (contact->company.isEmpty() && contact->department.isEmpty())
        return QString();
    return contentLine(name, vcardEscape(contact->company), kCharset);
}

QString writePhones(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    bool first = true;
    for (const IosContactSimpleProperty *phone : contact->phones) {
        lines += contentLine(name, vcardEscape(phone->value),
                             preferredParameters(yahooTypeFor(name, propertyLabel(*phone)), first));
        first = false;
    }
    return lines;
}

QString writeEmails(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    bool first = true;
    for (const IosContactSimpleProperty *email : contact->emails) {
        // Yahoo refuses addresses without an at sign; they do not take the PREF mark either.
        if (!email->value.contains(QLatin1Char('@')))
            continue;
        lines += contentLine(name, vcardEscape(email->value),
                             preferredParameters(yahooTypeFor(name, propertyLabel(*email)), first));
        first = false;
    }
    return lines;
}

QString writeAddresses(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    for (const IosContactAddress *address : contact->addresses)
        lines += contentLine(name, addressValue(*address, vcardEscape),
                             yahooTypeFor(name, propertyLabel(*address)) + QLatin1Char(';')
                                 + kCharset);
    return lines;
}

QString writeUrls(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    for (const IosContactSimpleProperty *url : contact->urls)
        lines += contentLine(name, vcardEscape(url->value), kCharset);
    return lines;
}

QString writeIms(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    for (const IosContactIM *im : contact->ims) {
        if (propertyLabel(*im).isEmpty())
            continue;
        const QString service = vcardEscape(im->service);
        const QString userName = vcardEscape(im->userName);
        lines += contentLine(name, userName, service + QLatin1Char(';') + kCharset);
        lines += contentLine(QLatin1String("X-") + service + QLatin1String("-ID"), userName,
                             kCharset);
    }
    return lines;
}

QString writeDates(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    for (const IosContactDate *date : contact->dates)
        lines += contentLine(name, vcardDate(date->date, QStringLiteral("yyyy-MM-dd")), kCharset);
    return lines;
}

} // namespace

Export2VCARD_Yahoo::Export2VCARD_Yahoo(const QList<const IosContact *> &contacts,
                                       const QMap<QString, qint64> &groupIds)
    : VCardExporter(contacts, groupIds, VCardFileForm{false, false, true},
                    [](const IosContact *contact, DataExporter *exporter) {
                        return static_cast<Export2VCARD_Yahoo *>(exporter)->buildCard(contact);
                    })
{
}

QString Export2VCARD_Yahoo::buildCard(const IosContact *contact)
{
    return QLatin1String("BEGIN:VCARD\r\nVERSION:3.0\r\n"
                         "SOURCE:Yahoo Contacts (https://contacts.yahoo.com)\r\n"
                         "PRODID:-//Yahoo/Contacts/YAB3/2015\r\n")
        + writeProperties(yahooPropertyTable, contact, this)
        + QLatin1String("END:VCARD\r\n\r\n");
}

QString yahooTypeFor(const QString &propertyName, const QString &label)
{
    const VCardToken *other = nullptr;
    for (const VCardToken &row : kTypeWords) {
        if (propertyName != QLatin1String(row.property))
            continue;
        if (label == QLatin1String(row.label))
            return QString::fromLatin1(row.word);
        if (qstrcmp(row.label, "other") == 0)
            other = &row;
    }
    return other ? QString::fromLatin1(other->word) : QString();
}
