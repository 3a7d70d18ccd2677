/*
 * Writes contacts as vCard 3.0 in Gmail's manner, and holds the lookups that turn its labels and
 * services back into the library's own. Phones, emails, addresses and URLs whose label has a
 * standard word get it on the property line; otherwise the line joins an "itemN." group whose
 * second line, X-ABLabel, carries the label. Dates and related names are grouped every time. The
 * group counter lives in the card and is shared by the writers, so numbering runs on from one
 * property to the next.
 */
#include "export2vcard_gmail.h"

#include "vcardsyntax.h"

#include <algorithm>
#include <iterator>

namespace {

// Plugs Gmail's escaping into the same writer templates that the generic export uses.
struct GmailForm {
    static void escape(VCardLines &lines, QStringView text) { writeGmailEscaped(lines, text); }
    static QLatin1String parameters() { return QLatin1String(); }
};

// The table below needs these before they are defined. The unnamed namespace keeps them apart from
// the functions of the same names in the generic export.
QString writeOrganisation(const QString &, VCardCard &);
QString writePhones(const QString &, VCardCard &);
QString writeEmails(const QString &, VCardCard &);
QString writeAddresses(const QString &, VCardCard &);
QString writeUrls(const QString &, VCardCard &);
QString writeIms(const QString &, VCardCard &);
QString writeDates(const QString &, VCardCard &);
QString writeRelatedNames(const QString &, VCardCard &);

} // namespace

// The names double as keys into the token tables, so a rename must be made there too. "X-" is only
// a prefix, which writeIms completes with the service's word. Photos and groups have no row here,
// and the null row marks the end.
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

// Words are written exactly as they stand, so one may carry a further parameter: "home fax" gives
// "TEL;TYPE=HOME;TYPE=FAX:". In the "X-" rows the middle column is a service instead of a label,
// and the word becomes part of the property name. Those rows are also searched backwards by
// gmailServiceFor.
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

// Texts for the X-ABLabel line; a label without a row is written as it is. Reading back does not
// use this table: gmailLabelFromCustom lower-cases the bracketed word. A new row whose word does
// not lower-case to its label, as "HomePage" does not, therefore needs a row in kBracketedWords as
// well.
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

// The X-ABLabel text of a grouped label.
QLatin1String customLabelWord(const QString &propertyName, const QString &label)
{
    // An empty result means there is no row. The view can be returned because it points at a
    // string literal.
    const VCardToken *row = findToken(kCustomLabels, propertyName, label);
    return row ? QLatin1String(row->word) : QLatin1String();
}

// Opens the next item group: "itemN." in front of the property line to come.
int startGroup(VCardLines &lines, VCardCard &card)
{
    // Counting up before use gives each group in the card a number of its own. The caller must
    // hand the returned number to endGroup, since the shared number is what ties the two lines
    // together.
    const int item = ++card.items;
    lines << QLatin1String("item") << item << '.';
    return item;
}

// Closes the group with its "itemN.X-ABLabel:label" line.
void endGroup(VCardLines &lines, int item, const QString &propertyName, const QString &label)
{
    lines << QLatin1String("item") << item << QLatin1String(".X-ABLabel:");
    const QLatin1String word = customLabelWord(propertyName, label);
    if (word.size())
        lines << word;
    else
        writeRaw(lines, label);
    lines << '\n';
}

// Company and department are joined by a space, not a semicolon, so "Acme" and "Sales" become the
// single value "Acme Sales".
QString writeOrganisation(const QString &name, VCardCard &card)
{
    if (card.contact.company.isEmpty() && card.contact.department.isEmpty())
        return QString();
    VCardLines lines;
    startLine(lines, name);
    writeGmailEscaped(lines, card.contact.company);
    lines << ' ';
    writeGmailEscaped(lines, card.contact.department);
    lines << '\n';
    return lines.take();
}

// A line with its standard TYPE, or else grouped under its own label.
void writeTyped(VCardLines &lines, const QString &name, const IosContactProperty &property,
                const QString &value, QLatin1String groupedParameters, VCardCard &card)
{
    // The lookup comes first, so a standard label uses up no item number. A "mobile" phone gives
    // one "TEL;TYPE=CELL:" line, while "Cabin", if it opens the card's first group, gives
    // "item1.TEL:" followed by "item1.X-ABLabel:Cabin".
    const QString label = propertyLabel(property);
    if (const VCardToken *row = findToken(kTypeWords, name, label)) {
        lines << name << QLatin1String(";TYPE=") << QLatin1String(row->word) << ':';
        writeGmailEscaped(lines, value);
        lines << '\n';
        return;
    }
    const int item = startGroup(lines, card);
    startLine(lines, name, groupedParameters);
    writeGmailEscaped(lines, value);
    lines << '\n';
    endGroup(lines, item, name, label);
}

QString writePhones(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactSimpleProperty *phone : card.contact.phones)
        writeTyped(lines, name, *phone, phone->value, QLatin1String(), card);
    return lines.take();
}

QString writeEmails(const QString &name, VCardCard &card)
{
    VCardLines lines;
    // The table words for emails already begin with INTERNET. The extra parameter supplies that
    // type to grouped emails, which use no table word.
    for (const IosContactSimpleProperty *email : card.contact.emails)
        writeTyped(lines, name, *email, email->value, QLatin1String("TYPE=INTERNET"), card);
    return lines.take();
}

QString writeAddresses(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactAddress *address : card.contact.addresses) {
        const QString label = propertyLabel(*address);
        // Addresses carry their TYPE as a bare word.
        const VCardToken *row = findToken(kTypeWords, name, label);
        // The group prefix has to be written before the property name, so the choice is made here.
        // The 0 is a placeholder that is never written, as endGroup runs only when there is no
        // row.
        const int item = row ? 0 : startGroup(lines, card);
        startLine(lines, name, row ? QLatin1String(row->word) : QLatin1String());
        writeAddressValue(lines, *address, writeGmailEscaped);
        lines << '\n';
        if (!row)
            endGroup(lines, item, name, label);
    }
    return lines.take();
}

QString writeUrls(const QString &name, VCardCard &card)
{
    VCardLines lines;
    // "work" is the only URL label with a standard word. Others are grouped, "home page" with the
    // label text "_$!<HomePage>!$_".
    for (const IosContactSimpleProperty *url : card.contact.urls)
        writeTyped(lines, name, *url, url->value, QLatin1String(), card);
    return lines.take();
}

QString writeIms(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactIM *im : card.contact.ims) {
        // The key is the service, not the label, and the word is appended directly to "X-":
        // "googletalk" gives "X-GTALK:" and the user name. A service without a row gets no line.
        if (const VCardToken *row = findToken(kTypeWords, name, im->service)) {
            lines << name << QLatin1String(row->word) << ':';
            writeGmailEscaped(lines, im->userName);
            lines << '\n';
        }
    }
    return lines.take();
}

QString writeDates(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactDate *date : card.contact.dates) {
        // No type word exists for dates, so the label always goes on the group's second line;
        // "anniversary" becomes "_$!<Anniversary>!$_" there.
        const int item = startGroup(lines, card);
        startLine(lines, name);
        writeVcardDate(lines, date->date, VCardDateForm::Hyphens);
        lines << '\n';
        endGroup(lines, item, name, propertyLabel(*date));
    }
    return lines.take();
}

QString writeRelatedNames(const QString &name, VCardCard &card)
{
    VCardLines lines;
    for (const IosContactSimpleProperty *related : card.contact.relatedNames) {
        const int item = startGroup(lines, card);
        startLine(lines, name);
        writeRaw(lines, related->value);
        lines << '\n';
        endGroup(lines, item, name, propertyLabel(*related));
    }
    return lines.take();
}

} // namespace

Export2VCARD_GMail::Export2VCARD_GMail(const QList<const IosContact *> &contacts,
                                       const QMap<QString, qint64> &groupIds)
    : VCardExporter(contacts, groupIds, VCardFileForm{true, true, true},
                    VCardCardForm{QLatin1String("BEGIN:VCARD\r\nVERSION:3.0\r\n"),
                                  gmailPropertyTable, QLatin1String("END:VCARD\r\n")})
{
}

QString gmailEscape(const QString &text)
{
    return VCardLines::escape<Dialects::vcardSeparators>(text);
}

// Null means that writeTyped would group the property, and gmailCustomLabelFor then has the
// label's text. The result can hold more than one parameter, such as "HOME;TYPE=FAX".
QString gmailTypeFor(const QString &propertyName, const QString &label)
{
    const VCardToken *row = findToken(kTypeWords, propertyName, label);
    return row ? QString::fromLatin1(row->word) : QString();
}

// Makes the same choice as endGroup: the table's text if there is a row, else the label unchanged.
QString gmailCustomLabelFor(const QString &propertyName, const QString &label)
{
    const QLatin1String word = customLabelWord(propertyName, label);
    return word.size() ? QString(word) : label;
}

// Expects the property name without its "X-" prefix, in upper or lower case: "gtalk" gives
// "googletalk". Null stands for an unknown service.
QString gmailServiceFor(const QString &type)
{
    const auto found = std::find_if(std::begin(kTypeWords), std::end(kTypeWords),
                                    [&](const VCardToken &row) {
                                        // Restricting the search to the "X-" rows keeps words such
                                        // as HOME or CELL from being taken for services.
                                        return qstrcmp(row.property, "X-") == 0
                                            && type.compare(QLatin1String(row.word),
                                                            Qt::CaseInsensitive) == 0;
                                    });
    return found != std::end(kTypeWords) ? QString::fromLatin1(found->label) : QString();
}

// Undoes the bracketing of built-in labels; text without both brackets is a label the user chose
// and comes back unchanged.
QString gmailLabelFromCustom(const QString &text)
{
    static const QString open = QStringLiteral("_$!<");
    static const QString close = QStringLiteral(">!$_");
    // The size test also returns the two brackets with nothing between them as they are, so the
    // word below has at least one character.
    if (!text.startsWith(open) || !text.endsWith(close) || text.size() <= open.size() + close.size())
        return text;
    // Each bracket is 4 characters long, so the 16 characters of "_$!<HomePage>!$_" leave the 8 of
    // "HomePage".
    const QString word = text.mid(open.size(), text.size() - open.size() - close.size());
    const auto found = std::find_if(std::begin(kBracketedWords), std::end(kBracketedWords),
                                    [&](const VCardToken &row) {
                                        return word == QLatin1String(row.word);
                                    });
    // The listed words need a space that lower-casing cannot supply: "HomePage" becomes "home
    // page" through its row, while "Mother" simply becomes "mother".
    return found != std::end(kBracketedWords) ? QString::fromLatin1(found->label) : word.toLower();
}
