#include "export2vcard_gmail.h"

#include "vcardsyntax.h"

#include <algorithm>
#include <iterator>

namespace {

struct GmailForm {
    static QString escape(const QString &text) { return gmailEscape(text); }
    static QString parameters() { return QString(); }
};

QString writeOrganisation(const QString &, const IosContact *, DataExporter *);
QString writePhones(const QString &, const IosContact *, DataExporter *);
QString writeEmails(const QString &, const IosContact *, DataExporter *);
QString writeAddresses(const QString &, const IosContact *, DataExporter *);
QString writeUrls(const QString &, const IosContact *, DataExporter *);
QString writeIms(const QString &, const IosContact *, DataExporter *);
QString writeDates(const QString &, const IosContact *, DataExporter *);
QString writeRelatedNames(const QString &, const IosContact *, DataExporter *);

} // namespace

const VCardPropertyWriter Export2VCARD_GMail::gmailPropertyTable[] = {
    {QStringLiteral("FN"), writeFormattedName<GmailForm>},
    {QStringLiteral("N"), writeStructuredName<GmailForm>},
    {QStringLiteral("NICKNAME"), writeText<GmailForm, &IosContact::nickName>},
    {QStringLiteral("X-PHONETIC-FIRST-NAME"), writeText<GmailForm, &IosContact::firstNameYomi>},
    {QStringLiteral("X-PHONETIC-MIDDLE-NAME"), writeText<GmailForm, &IosContact::middleNameYomi>},
    {QStringLiteral("X-PHONETIC-LAST-NAME"), writeText<GmailForm, &IosContact::lastNameYomi>},
    {QStringLiteral("NOTE"), writeNote<GmailForm>},
    {QStringLiteral("TITLE"), writeText<GmailForm, &IosContact::jobTitle>},
    {QStringLiteral("BDAY"), writeIsoBirthday},
    {QStringLiteral("ORG"), writeOrganisation},
    {QStringLiteral("TEL"), writePhones},
    {QStringLiteral("EMAIL"), writeEmails},
    {QStringLiteral("ADR"), writeAddresses},
    {QStringLiteral("URL"), writeUrls},
    {QStringLiteral("X-"), writeIms},
    {QStringLiteral("X-ABDATE"), writeDates},
    {QStringLiteral("X-ABRELATEDNAMES"), writeRelatedNames},
    {QString(), nullptr},
};

namespace {

const VCardToken kTypeWords[] = {
    {"TEL", "home", "HOME"},
    {"TEL", "work", "WORK"},
    {"TEL", "mobile", "CELL"},
    {"TEL", "main", "MAIN"},
    {"TEL", "home fax", "HOME;TYPE=FAX"},
    {"TEL", "work fax", "WORK;TYPE=FAX"},
    {"TEL", "pager", "PAGER"},
    {"TEL", "other", "OTHER"},
    {"EMAIL", "home", "INTERNET;TYPE=HOME"},
    {"EMAIL", "work", "INTERNET;TYPE=WORK"},
    {"ADR", "home", "HOME"},
    {"ADR", "work", "WORK"},
    {"URL", "work", "WORK"},
    {"X-", "qq", "QQ"},
    {"X-", "skype", "SKYPE"},
    {"X-", "msn", "MSN"},
    {"X-", "googletalk", "GTALK"},
    {"X-", "facebook", "FACEBOOK"},
    {"X-", "aim", "AIM"},
    {"X-", "yahoo", "YAHOO"},
    {"X-", "icq", "ICQ"},
    {"X-", "jabber", "JABBER"},
    {"X-", "gadugadu", "GADUGADU"},
};

const VCardToken kCustomLabels[] = {
    {"URL", "home page", "_$!<HomePage>!$_"},
    {"URL", "home", "custom"},
    {"X-ABDATE", "anniversary", "_$!<Anniversary>!$_"},
    {"X-ABRELATEDNAMES", "mother", "_$!<Mother>!$_"},
    {"X-ABRELATEDNAMES", "father", "_$!<Father>!$_"},
    {"X-ABRELATEDNAMES", "parent", "_$!<Parent>!$_"},
    {"X-ABRELATEDNAMES", "brother", "_$!<Brother>!$_"},
    {"X-ABRELATEDNAMES", "sister", "_$!<Sister>!$_"},
    {"X-ABRELATEDNAMES", "child", "_$!<Child>!$_"},
    {"X-ABRELATEDNAMES", "friend", "_$!<Friend>!$_"},
    {"X-ABRELATEDNAMES", "spouse", "_$!<Spouse>!$_"},
    {"X-ABRELATEDNAMES", "partner", "_$!<Partner>!$_"},
    {"X-ABRELATEDNAMES", "assistant", "_$!<Assistant>!$_"},
    {"X-ABRELATEDNAMES", "manager", "_$!<Manager>!$_"},
};

// Apple's bracketed words that are not simply the label in another case.
const VCardToken kBracketedWords[] = {
    {"", "home page", "HomePage"},
    {"", "home fax", "HomeFAX"},
    {"", "work fax", "WorkFAX"},
    {"", "other fax", "OtherFAX"},
};

// One item group: the property line with its "itemN." prefix, then its X-ABLabel line.
QString writeGroup(const QString &line, const QString &label, DataExporter *exporter)
{
    const int item = exporter->getExtendItemCount() + 1;
    exporter->setExtendItemCount(item);
    const QString group = QLatin1String("item") + QString::number(item) + QLatin1Char('.');
    return group + line + contentLine(group + QLatin1String("X-ABLabel"), label);
}

QString writeOrganisation(const QString &name, const IosContact *contact, DataExporter *)
{
    if (contact->company.isEmpty() && contact->department.isEmpty())
        return QString();
    return contentLine(name, gmailEscape(contact->company) + QLatin1Char(' ')
                                 + gmailEscape(contact->department));
}

// A line with its standard TYPE, or else grouped under its own label.
QString writeTyped(const QString &name, const IosContactProperty &property, const QString &value,
                   const QString &groupedParameters, DataExporter *exporter)
{
    const QString label = propertyLabel(property);
    const QString type = gmailTypeFor(name, label);
    if (!type.isEmpty())
        return contentLine(name, value, QLatin1String("TYPE=") + type);
    return writeGroup(contentLine(name, value, groupedParameters),
                      gmailCustomLabelFor(name, label), exporter);
}

QString writePhones(const QString &name, const IosContact *contact, DataExporter *exporter)
{
    QString lines;
    for (const IosContactSimpleProperty *phone : contact->phones)
        lines += writeTyped(name, *phone, gmailEscape(phone->value), QString(), exporter);
    return lines;
}

QString writeEmails(const QString &name, const IosContact *contact, DataExporter *exporter)
{
    QString lines;
    for (const IosContactSimpleProperty *email : contact->emails)
        lines += writeTyped(name, *email, gmailEscape(email->value),
                            QStringLiteral("TYPE=INTERNET"), exporter);
    return lines;
}

QString writeAddresses(const QString &name, const IosContact *contact, DataExporter *exporter)
{
    QString lines;
    for (const IosContactAddress *address : contact->addresses) {
        const QString label = propertyLabel(*address);
        const QString type = gmailTypeFor(name, label);
        const QString value = addressValue(*address, gmailEscape);
        // Addresses carry their TYPE as a bare word.
        lines += type.isEmpty() ? writeGroup(contentLine(name, value),
                                             gmailCustomLabelFor(name, label), exporter)
                                : contentLine(name, value, type);
    }
    return lines;
}

QString writeUrls(const QString &name, const IosContact *contact, DataExporter *exporter)
{
    QString lines;
    for (const IosContactSimpleProperty *url : contact->urls)
        lines += writeTyped(name, *url, gmailEscape(url->value), QString(), exporter);
    return lines;
}

QString writeIms(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    for (const IosContactIM *im : contact->ims) {
        const QString type = gmailTypeFor(name, im->service);
        if (!type.isEmpty())
            lines += contentLine(name + type, gmailEscape(im->userName));
    }
    return lines;
}

QString writeDates(const QString &name, const IosContact *contact, DataExporter *exporter)
{
    QString lines;
    for (const IosContactDate *date : contact->dates)
        lines += writeGroup(contentLine(name, vcardDate(date->date, QStringLiteral("yyyy-MM-dd"))),
                            gmailCustomLabelFor(name, propertyLabel(*date)), exporter);
    return lines;
}

QString writeRelatedNames(const QString &name, const IosContact *contact, DataExporter *exporter)
{
    QString lines;
    for (const IosContactSimpleProperty *related : contact->relatedNames)
        lines += writeGroup(contentLine(name, related->value),
                            gmailCustomLabelFor(name, propertyLabel(*related)), exporter);
    return lines;
}

} // namespace

Export2VCARD_GMail::Export2VCARD_GMail(const QList<const IosContact *> &contacts,
                                       const QMap<QString, qint64> &groupIds)
    : VCardExporter(contacts, groupIds, VCardFileForm{true, true, true},
                    [](const IosContact *contact, DataExporter *exporter) {
                        return static_cast<Export2VCARD_GMail *>(exporter)->buildCard(contact);
                    })
{
}

QString Export2VCARD_GMail::buildCard(const IosContact *contact)
{
    setExtendItemCount(0);
    return QLatin1String("BEGIN:VCARD\r\nVERSION:3.0\r\n")
        + writeProperties(gmailPropertyTable, contact, this) + QLatin1String("END:VCARD\r\n");
}

QString gmailEscape(const QString &text)
{
    // Most values hold nothing to escape and pass through as they are.
    bool plain = true;
    for (const QChar c : text) {
        const ushort unit = c.unicode();
        if (unit == ';' || unit == ',' || unit == '\n' || unit == '\r') {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString escaped = escapeLineBreaks(text);
    escaped.replace(QLatin1Char(';'), QLatin1String("\\;"));
    escaped.replace(QLatin1Char(','), QLatin1String("\\,"));
    return escaped;
}

QString gmailTypeFor(const QString &propertyName, const QString &label)
{
    const VCardToken *row = findToken(kTypeWords, propertyName, label);
    return row ? QString::fromLatin1(row->word) : QString();
}

QString gmailCustomLabelFor(const QString &propertyName, const QString &label)
{
    const VCardToken *row = findToken(kCustomLabels, propertyName, label);
    return row ? QString::fromLatin1(row->word) : label;
}

QString gmailServiceFor(const QString &type)
{
    const auto found = std::find_if(std::begin(kTypeWords), std::end(kTypeWords),
                                    [&](const VCardToken &row) {
                                        return qstrcmp(row.property, "X-") == 0
                                            && type.compare(QLatin1String(row.word),
                                                            Qt::CaseInsensitive) == 0;
                                    });
    return found != std::end(kTypeWords) ? QString::fromLatin1(found->label) : QString();
}

QString gmailLabelFromCustom(const QString &text)
{
    static const QString open = QStringLiteral("_$!<");
    static const QString close = QStringLiteral(">!$_");
    if (!text.startsWith(open) || !text.endsWith(close) || text.size() <= open.size() + close.size())
        return text;
    const QString word = text.mid(open.size(), text.size() - open.size() - close.size());
    const auto found = std::find_if(std::begin(kBracketedWords), std::end(kBracketedWords),
                                    [&](const VCardToken &row) {
                                        return word == QLatin1String(row.word);
                                    });
    return found != std::end(kBracketedWords) ? QString::fromLatin1(found->label) : word.toLower();
}
