/*
 * Turns one contact into a Hotmail row in two steps: pick() chooses the phones, faxes, e-mails and
 * addresses and stores pointers to them, then the column functions listed in kColumns turn those
 * pointers into cell text. Both steps rely on the order of the label arrays, since a label's
 * position there is its index in the picks. The anniversary, spouse and web page are not picked
 * but looked up in the contact when their cell is written. The picks own nothing, so the contact
 * must stay alive and unchanged until its row is done.
 */
#include "export2csv_hotmail.h"

#include "fixedcolumns.h"

#include "text/textsink.h"

#include <algorithm>
#include <array>

using namespace fixedcolumns;

namespace {

using Cell = CsvCell<HotmailPicks>;

// Declared ahead because kColumns names these functions, while their bodies need the label arrays
// that come after the table.
template <const char *label, QString IosContactAddress::*member>
QString address(const Cell &cell);
template <const char *label>
QString fax(const Cell &cell);
template <const char *label, int n>
QString phone(const Cell &cell);
QString anniversary(const Cell &cell);
template <int slot>
QString email(const Cell &cell);
QString spouse(const Cell &cell);
QString webPage(const Cell &cell);

// Named arrays rather than literals, because a string literal cannot be a template argument.
// placeOf() also compares their addresses, so a column and a label array must name the same
// constant.
constexpr char kHome[] = "home";
constexpr char kWork[] = "work";
constexpr char kOther[] = "other";
constexpr char kMobile[] = "mobile";
constexpr char kMain[] = "main";
constexpr char kPager[] = "pager";
constexpr char kSmtp[] = "SMTP";

// The order here is the column order, and the entry with a null function closes the table. The
// number in phone<label, n> is the n-th phone with that label, so "Mobile Phone" and "Car Phone"
// are the first and second "mobile".
const CsvColumn<HotmailPicks> kColumns[] = {
    {QStringLiteral("First Name"), shown<&IosContact::firstName>},
    {QStringLiteral("Middle Name"), shown<&IosContact::middleName>},
    {QStringLiteral("Last Name"), shown<&IosContact::lastName>},
    {QStringLiteral("Title"), shown<&IosContact::prefix>},
    {QStringLiteral("Suffix"), shown<&IosContact::suffix>},
    {QStringLiteral("Given Name Yomi"), shown<&IosContact::firstNameYomi>},
    {QStringLiteral("Family Name Yomi"), shown<&IosContact::lastNameYomi>},
    {QStringLiteral("Home Street"), address<kHome, &IosContactAddress::street>},
    {QStringLiteral("Home City"), address<kHome, &IosContactAddress::city>},
    {QStringLiteral("Home State"), address<kHome, &IosContactAddress::state>},
    {QStringLiteral("Home Postal Code"), address<kHome, &IosContactAddress::postalCode>},
    {QStringLiteral("Home Country"), address<kHome, &IosContactAddress::country>},
    {QStringLiteral("Company"), shown<&IosContact::company>},
    {QStringLiteral("Department"), shown<&IosContact::department>},
    {QStringLiteral("Job Title"), shown<&IosContact::jobTitle>},
    {QStringLiteral("Business Street"), address<kWork, &IosContactAddress::street>},
    {QStringLiteral("Business City"), address<kWork, &IosContactAddress::city>},
    {QStringLiteral("Business State"), address<kWork, &IosContactAddress::state>},
    {QStringLiteral("Business Postal Code"), address<kWork, &IosContactAddress::postalCode>},
    {QStringLiteral("Business Country"), address<kWork, &IosContactAddress::country>},
    {QStringLiteral("Other Street"), address<kOther, &IosContactAddress::street>},
    {QStringLiteral("Other City"), address<kOther, &IosContactAddress::city>},
    {QStringLiteral("Other State"), address<kOther, &IosContactAddress::state>},
    {QStringLiteral("Other Postal Code"), address<kOther, &IosContactAddress::postalCode>},
    {QStringLiteral("Other Country"), address<kOther, &IosContactAddress::country>},
    {QStringLiteral("Business Fax"), fax<kWork>},
    {QStringLiteral("Business Phone"), phone<kWork, 1>},
    {QStringLiteral("Business Phone 2"), phone<kWork, 2>},
    {QStringLiteral("Car Phone"), phone<kMobile, 2>},
    {QStringLiteral("Company Main Phone"), phone<kMain, 1>},
    {QStringLiteral("Home Fax"), fax<kHome>},
    {QStringLiteral("Home Phone"), phone<kHome, 1>},
    {QStringLiteral("Home Phone 2"), phone<kHome, 2>},
    {QStringLiteral("Mobile Phone"), phone<kMobile, 1>},
    {QStringLiteral("Pager"), phone<kPager, 1>},
    {QStringLiteral("Anniversary"), anniversary},
    {QStringLiteral("Birthday"), birthday},
    {QStringLiteral("E-mail Address"), email<1>},
    {QStringLiteral("E-mail Type"), fixedWord<kSmtp>},
    {QStringLiteral("E-mail 2 Address"), email<2>},
    {QStringLiteral("E-mail 2 Type"), fixedWord<kSmtp>},
    {QStringLiteral("E-mail 3 Address"), email<3>},
    {QStringLiteral("E-mail 3 Type"), fixedWord<kSmtp>},
    {QStringLiteral("Notes"), oneLineText<&IosContact::notes>},
    {QStringLiteral("Spouse"), spouse},
    {QStringLiteral("Web Page"), webPage},
    {QString(), nullptr}
};

// The labels the picks are kept for, in the order of Picks' arrays.
constexpr const char *kPhoneLabels[] = {kHome, kWork, kMobile, kMain, kPager};
// These arrays must not outgrow their counterparts in HotmailPicks (five phones, two faxes, three
// addresses): pick() uses positions in them as indexes without a further check.
constexpr const char *kFaxPlaces[] = {kHome, kWork};
constexpr const char *kAddressLabels[] = {kHome, kWork, kOther};

// Finds a label by address, not by text, which lets the search run at compile time:
// placeOf(kPhoneLabels, kMobile) is 2. A label that is not listed gives -1, which the callers'
// static_assert turns into a build error.
template <std::size_t size>
constexpr int placeOf(const char *const (&labels)[size], const char *label)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (labels[i] == label)
            return int(i);
    }
    return -1;
}

// The labels as words with their lengths, measured once.
template <std::size_t size>
std::array<QLatin1String, size> words(const char *const (&labels)[size])
{
    // Keeps the order of the labels, so an index found in the result also fits the picks.
    std::array<QLatin1String, size> result;
    for (std::size_t i = 0; i < size; ++i)
        result[i] = QLatin1String(labels[i]);
    return result;
}

template <const char *label, QString IosContactAddress::*member>
QString address(const Cell &cell)
{
    constexpr int place = placeOf(kAddressLabels, label);
    static_assert(place >= 0, "an address column without a pick");
    // Null when the contact has no address with this label; the cell is then empty, but the column
    // stays in place.
    const IosContactAddress *picked = cell.picks.addresses[place];
    return picked ? ContactCsvWriter::escapeLineBreaks(picked->*member) : QString();
}

QString oneLineValue(const IosContactSimpleProperty *property)
{
    return ContactCsvWriter::escapeLineBreaks(valueOf(property));
}

// A fax is a phone whose label is two words, the first naming the place ("work fax"):
// True when the label is exactly two words between blanks and the first is `first`.
bool twoWordsStartingWith(QStringView label, QLatin1String first)
{
    const QChar blank(QLatin1Char(' '));
    int words = 0;
    // Each round skips one blank or takes one whole word. For "work fax" the first word ends at 4
    // and is compared, the second runs from 5 to 8, and the count of 2 gives true. Extra blanks do
    // not matter, while "work" alone ends with a count of 1 and fails.
    for (qsizetype at = 0; at < label.size();) {
        if (label.at(at) == blank) {
            ++at;
            continue;
        }
        // The last word has no blank after it, so it ends with the label.
        qsizetype end = label.indexOf(blank, at);
        if (end < 0)
            end = label.size();
        // Stops at a third word, or at once when the first word is another place; the text of the
        // second word is not looked at.
        if (++words > 2 || (words == 1 && label.mid(at, end - at) != first))
            return false;
        at = end;
    }
    return words == 2;
}

template <const char *label>
QString fax(const Cell &cell)
{
    constexpr int place = placeOf(kFaxPlaces, label);
    static_assert(place >= 0, "a fax column without a pick");
    return oneLineValue(cell.picks.faxes[place]);
}

template <const char *label, int n>
QString phone(const Cell &cell)
{
    constexpr int place = placeOf(kPhoneLabels, label);
    static_assert(place >= 0 && n >= 1 && n <= 2, "a phone column without a pick");
    // n counts from 1 as in the column table, the array from 0.
    return oneLineValue(cell.picks.phones[place][n - 1]);
}

QString anniversary(const Cell &cell)
{
    // Takes the first date with this label; later ones are not written.
    const IosContactDate *date = labelled(cell.contact.dates, QLatin1String("anniversary"));
    return date ? ContactCsvWriter::formatDate(date->date) : QString();
}

const QLatin1String kHomeWord(kHome);
const QLatin1String kWorkWord(kWork);
const QLatin1String kOtherWord(kOther);

// The match is exact, including case: "Home" is not "home". The entry must not be null.
bool hasLabel(const IosContactSimpleProperty *email, QLatin1String label)
{
    return email->label.size() == label.size() && email->label == label;
}

// The three e-mail slots prefer "home", "work" and "other"; without their own label each falls
// back to the e-mails the other two slots would not take.
// `labelledFirst` holds the first e-mail labelled "home", "work" and "other".
const IosContactSimpleProperty *emailSlot(
    const IosContact *contact, int slot,
    const std::array<const IosContactSimpleProperty *, 3> &labelledFirst)
{
    const QVector<IosContactSimpleProperty *> &emails = contact->emails;
    // A slot's own label wins wherever that e-mail stands in the list; slots count from 1, so
    // "home" is index 0.
    if (const IosContactSimpleProperty *own = labelledFirst[size_t(slot - 1)])
        return own;

    const IosContactSimpleProperty *firstWork = labelledFirst[1];
    const IosContactSimpleProperty *firstOther = labelledFirst[2];
    // Only the first three left over can be taken: positions run from 0 to 2.
    std::array<const IosContactSimpleProperty *, 3> left{};
    int leftCount = 0;
    // Counts every e-mail left over but stores just the first three, so a long list cannot write
    // past the array.
    const auto leave = [&](const IosContactSimpleProperty *email) {
        if (leftCount < int(left.size()))
            left[size_t(leftCount)] = email;
        ++leftCount;
    };
    // The position keeps slots that all fall back apart. With three e-mails and none of the three
    // labels, slot 1 takes left[0], slot 2 left[1] and slot 3 left[2].
    int position = 0;
    if (slot == 1) {
        for (const IosContactSimpleProperty *email : emails) {
            // Compares entries, not labels, so a second "work" e-mail can still fill slot 1: of
            // two e-mails both labelled "work", slot 2 gets the first and slot 1 the second.
            if (email != firstWork && email != firstOther)
                leave(email);
        }
    } else if (slot == 2) {
        for (const IosContactSimpleProperty *email : emails) {
            if (!hasLabel(email, kHomeWord) && email != firstOther)
                leave(email);
        }
        position = 1;
    } else {
        int k = 0;
        for (const IosContactSimpleProperty *email : emails) {
            if (hasLabel(email, kHomeWord) || (hasLabel(email, kWorkWord) && k == 0))
                k = 1;
            else
                leave(email);
        }
        position = 2 - k;
    }
    // Too few left over gives null, which becomes an empty cell.
    return position < leftCount ? left[size_t(position)] : nullptr;
}

template <int slot>
QString email(const Cell &cell)
{
    return oneLineValue(cell.picks.emails[slot - 1]);
}

QString spouse(const Cell &cell)
{
    // Looked up by label for each row; without a match valueOf() turns the null into empty text.
    return oneLineValue(labelled(cell.contact.relatedNames, QLatin1String("spouse")));
}

QString webPage(const Cell &cell)
{
    return oneLineValue(labelled(cell.contact.urls, QLatin1String("home page")));
}

} // namespace

Export2CSV_HotMail::Export2CSV_HotMail(const QList<const IosContact *> &contacts,
                                       const QMap<QString, qint64> &groups)
    : CsvLayout(contacts, groups, kColumns, columnRules<kColumns>())
{
}

Export2CSV_HotMail::~Export2CSV_HotMail() = default;

void Export2CSV_HotMail::pick(const IosContact &contact, HotmailPicks &picks)
{
    // Built on the first call and shared by later ones, as the labels do not change between
    // contacts.
    static const auto phoneWords = words(kPhoneLabels);
    static const auto faxWords = words(kFaxPlaces);
    static const auto addressWords = words(kAddressLabels);
    // The loops below fill only slots that are still null, so a pointer left from an earlier
    // contact would keep its place and end up in this contact's row.
    picks = HotmailPicks();
    // The first two phones of each label and the first fax of each place, in one pass.
    for (const IosContactSimpleProperty *phone : contact.phones) {
        const auto own = std::find_if(phoneWords.begin(), phoneWords.end(),
                                      [&](QLatin1String word) { return hasLabel(phone, word); });
        if (own != phoneWords.end()) {
            // A "mobile" phone has index 2: the first goes to phones[2][0], the second to
            // phones[2][1], and a third is dropped.
            auto &two = picks.phones[size_t(own - phoneWords.begin())];
            if (!two[0])
                two[0] = phone;
            else if (!two[1])
                two[1] = phone;
            // A one-word label is never a fax's.
            continue;
        }
        for (std::size_t i = 0; i < faxWords.size(); ++i) {
            // The first fax of a place stays; a second "home fax" does not replace it.
            if (!picks.faxes[i] && twoWordsStartingWith(phone->label, faxWords[i]))
                picks.faxes[i] = phone;
        }
    }
    // The first e-mail of each slot's label, in one pass.
    static const QLatin1String emailWords[] = {kHomeWord, kWorkWord, kOtherWord};
    // Must be complete before any slot is chosen, because a slot's fallback leaves out e-mails
    // that belong to the other slots, wherever they stand in the list.
    std::array<const IosContactSimpleProperty *, 3> labelledFirst{};
    for (const IosContactSimpleProperty *email : contact.emails) {
        for (std::size_t i = 0; i < labelledFirst.size(); ++i) {
            if (hasLabel(email, emailWords[i])) {
                if (!labelledFirst[i])
                    labelledFirst[i] = email;
                // The three words differ, so a label can match just one of them.
                break;
            }
        }
    }
    for (std::size_t i = 0; i < picks.emails.size(); ++i)
        picks.emails[i] = emailSlot(&contact, int(i) + 1, labelledFirst);
    // Only the first address of each label is kept; one with a different label appears in no
    // column.
    for (std::size_t i = 0; i < addressWords.size(); ++i)
        picks.addresses[i] = labelled(contact.addresses, addressWords[i]);
}
