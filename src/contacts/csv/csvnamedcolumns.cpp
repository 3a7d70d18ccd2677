/*
 * Turns rows of address-book CSV exports into contacts by matching the file's headers against
 * tables of known column names. chooseLayout picks the table that the header's markers point to,
 * while chooseByName takes the table of plain names. Both go through plan, which fills m_columns
 * with one entry per header and sets m_dayOrder. readRow then walks a row's cells alongside
 * m_columns, so one of the choosing calls has to succeed before rows are read. Cells that belong
 * together, such as the parts of an address or of a numbered Google group, are gathered during
 * that walk and added to the contact after it.
 */
#include "csvnamedcolumns.h"

#include "importfromcsv.h"

#include "contacts/contactdates.h"
#include "contacts/contactlabelwords.h"
#include "contacts/contactnames.h"

#include <QHash>
#include <QRegularExpression>

#include <memory>
#include <mutex>

// What readRow does with a cell. The tables name these values, except Numbered, which plan sets by
// itself for headers that fit Google's pattern. Ignore has two uses: a table gives it to columns
// that are recognized but hold nothing to import, and plan gives it to headers nobody recognizes.
// The switch in readRow lists each value, so a new one needs a case there, and a place to gather
// its cells if they are spread over several columns.
enum class CsvNamedColumns::Target {
    Ignore,
    Field,     // the import table's reader of that name, with the cell
    WholeName, // a display name, split when the row has no given or family name
    Birthday,
    BirthPart, // Thunderbird's year, month and day columns (part 0, 1, 2)
    Anniversary,
    Phone,
    Email,
    Url,
    Related,
    Im,      // an account of the service named by word
    Address, // one part of the address of the place named by word
    Groups,
    Numbered, // a column of a Google group such as "Phone 1 - Value"
};

using Target = CsvNamedColumns::Target;

namespace {

// These values index the part arrays, both in GroupCells and in readRow's placeParts, and
// PartCount is the length of those arrays, so it has to stay last. The three street lines are
// joined by streetOf in the order 1, 2, 3. Formatted is a whole address in one cell, which
// addAddress uses as the street when the finer parts are absent.
enum AddressPart {
    Street, Street2, Street3, City, State, PostalCode, Country, Formatted, PartCount
};

// One known column: its header, what it holds, the label or place or reader name, the part.
// A marker is a header only that producer writes, which the layout needs to be chosen.
struct NamedColumn {
    // UTF-8 text, matched after trimming and case folding, so "first name " in a file finds "First
    // Name". A null header ends the table; columnIndex walks until it meets one, and a table
    // without it would be read past its end.
    const char *header;
    // A column that imports nothing is still worth an entry with Ignore: "E-mail Type" adds no
    // data, but it counts in knownIn and can serve as a marker, so it helps to tell one layout
    // from another.
    Target target;
    // Its meaning follows from the target: the reader's name for Field, the label for Phone, Url
    // and Related, the place for Address and the service for Im. It is an empty string, not null,
    // where there is nothing to say, because plan converts it to a QString for each recognized
    // column.
    const char *word;
    // An AddressPart for Address, or 0, 1, 2 for the year, month and day of BirthPart; 0 and
    // unused elsewhere. readRow uses it directly as an array index, so a table entry must stay
    // inside these ranges.
    int part;
    // A single marker in a file's header is enough for its layout to be considered by
    // chooseLayout. A name that several layouts share is mostly left unmarked; where one of them
    // does mark it, the number of known columns has to decide between them.
    bool marker;
};

} // namespace

// One table together with the way its files write dates. The once_flag makes the struct impossible
// to copy, so layouts are handed around by reference or pointer. plan depends on that identity
// when it asks whether a layout is kGoogle by comparing addresses.
struct CsvNamedLayout {
    CsvNamedLayout(const NamedColumn *table, CsvNamedColumns::DayOrder order)
        : columns(table)
        , dayOrder(order)
    {
    }

    // Points at a static table that ends with a null header. The index and the results of
    // columnsOf keep pointers into this table, so it has to live as long as the layout does.
    const NamedColumn *columns;
    // Decides only how dates with slashes are read, such as "4/5/1980"; dateOf settles the other
    // forms from the text itself.
    CsvNamedColumns::DayOrder dayOrder;
    // The columns by header, case folded, made when a header is first matched against the
    // layout; a header the layout names twice has two columns.
    mutable std::once_flag indexed;
    // Mutable because the layouts are const objects and the index is filled on first use. It is
    // written just inside the call_once of columnIndex and only read afterwards.
    mutable QHash<QString, QVector<const NamedColumn *>> index;
};

namespace {

// Outlook desktop, Outlook.com, Google's "Outlook CSV" and Windows Live Mail in English.
const NamedColumn kOutlookColumns[] = {
    {"Title", Target::Field, "Prefix", 0, false},
    {"First Name", Target::Field, "First", 0, false},
    {"Middle Name", Target::Field, "Middle", 0, false},
    {"Last Name", Target::Field, "Last", 0, false},
    {"Suffix", Target::Field, "Suffix", 0, false},
    {"Nickname", Target::Field, "Nickname", 0, false},
    {"Name", Target::WholeName, "", 0, false},
    {"Given Yomi", Target::Field, "FirstNameYomi", 0, true},
    {"Surname Yomi", Target::Field, "LastNameYomi", 0, true},
    {"Given Name Yomi", Target::Field, "FirstNameYomi", 0, false},
    {"Family Name Yomi", Target::Field, "LastNameYomi", 0, false},
    {"Company", Target::Field, "Company", 0, false},
    {"Department", Target::Field, "Department", 0, false},
    {"Job Title", Target::Field, "Job", 0, false},
    {"Business Street", Target::Address, "work", Street, false},
    {"Business Street 2", Target::Address, "work", Street2, true},
    {"Business Street 3", Target::Address, "work", Street3, true},
    {"Business City", Target::Address, "work", City, false},
    {"Business State", Target::Address, "work", State, false},
    {"Business Postal Code", Target::Address, "work", PostalCode, false},
    {"Business Country/Region", Target::Address, "work", Country, true},
    {"Business Country", Target::Address, "work", Country, false},
    {"Business Address", Target::Address, "work", Formatted, false},
    {"Home Street", Target::Address, "home", Street, false},
    {"Home Street 2", Target::Address, "home", Street2, true},
    {"Home Street 3", Target::Address, "home", Street3, true},
    {"Home City", Target::Address, "home", City, false},
    {"Home State", Target::Address, "home", State, false},
    {"Home Postal Code", Target::Address, "home", PostalCode, false},
    {"Home Country/Region", Target::Address, "home", Country, true},
    {"Home Country", Target::Address, "home", Country, false},
    {"Home Address", Target::Address, "home", Formatted, false},
    {"Other Street", Target::Address, "other", Street, false},
    {"Other Street 2", Target::Address, "other", Street2, true},
    {"Other Street 3", Target::Address, "other", Street3, true},
    {"Other City", Target::Address, "other", City, false},
    {"Other State", Target::Address, "other", State, false},
    {"Other Postal Code", Target::Address, "other", PostalCode, false},
    {"Other Country/Region", Target::Address, "other", Country, true},
    {"Other Country", Target::Address, "other", Country, false},
    {"Other Address", Target::Address, "other", Formatted, false},
    {"Assistant's Phone", Target::Phone, "assistant", 0, true},
    {"Business Fax", Target::Phone, "work fax", 0, false},
    {"Business Phone", Target::Phone, "work", 0, false},
    {"Business Phone 2", Target::Phone, "work", 0, false},
    {"Callback", Target::Phone, "callback", 0, true},
    {"Car Phone", Target::Phone, "car", 0, false},
    {"Company Main Phone", Target::Phone, "main", 0, false},
    {"Home Fax", Target::Phone, "home fax", 0, false},
    {"Home Phone", Target::Phone, "home", 0, false},
    {"Home Phone 2", Target::Phone, "home", 0, false},
    {"ISDN", Target::Phone, "ISDN", 0, true},
    {"ISDN Phone", Target::Phone, "ISDN", 0, true},
    {"Mobile Phone", Target::Phone, "mobile", 0, false},
    {"Other Fax", Target::Phone, "other fax", 0, true},
    {"Other Phone", Target::Phone, "other", 0, false},
    {"Pager", Target::Phone, "pager", 0, false},
    {"Primary Phone", Target::Phone, "main", 0, true},
    {"Radio Phone", Target::Phone, "radio", 0, true},
    {"TTY/TDD Phone", Target::Phone, "TTY/TDD", 0, true},
    {"Telex", Target::Phone, "telex", 0, true},
    {"E-mail Address", Target::Email, "", 0, false},
    {"E-mail 2 Address", Target::Email, "", 0, false},
    {"E-mail 3 Address", Target::Email, "", 0, false},
    {"E-mail Type", Target::Ignore, "", 0, true},
    {"E-mail 2 Type", Target::Ignore, "", 0, true},
    {"E-mail 3 Type", Target::Ignore, "", 0, true},
    {"E-mail Display Name", Target::Ignore, "", 0, true},
    {"E-mail 2 Display Name", Target::Ignore, "", 0, true},
    {"E-mail 3 Display Name", Target::Ignore, "", 0, true},
    {"Web Page", Target::Url, "home page", 0, false},
    {"Personal Web Page", Target::Url, "home", 0, false},
    {"Business Web Page", Target::Url, "work", 0, true},
    {"IMAddress", Target::Field, "IMAddress", 0, false},
    {"Birthday", Target::Birthday, "", 0, false},
    {"Anniversary", Target::Anniversary, "", 0, false},
    {"Spouse", Target::Related, "spouse", 0, false},
    {"Children", Target::Related, "child", 0, false},
    {"Manager's Name", Target::Related, "manager", 0, false},
    {"Assistant's Name", Target::Related, "assistant", 0, false},
    {"Categories", Target::Groups, "", 0, false},
    {"Notes", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Thunderbird's address book.
const NamedColumn kThunderbirdColumns[] = {
    {"First Name", Target::Field, "First", 0, false},
    {"Last Name", Target::Field, "Last", 0, false},
    {"Display Name", Target::WholeName, "", 0, false},
    {"Nickname", Target::Field, "Nickname", 0, false},
    {"Primary Email", Target::Email, "", 0, true},
    {"Secondary Email", Target::Email, "", 0, true},
    {"Screen Name", Target::Im, "aim", 0, false},
    {"Work Phone", Target::Phone, "work", 0, false},
    {"Home Phone", Target::Phone, "home", 0, false},
    {"Fax Number", Target::Phone, "other fax", 0, true},
    {"Pager Number", Target::Phone, "pager", 0, true},
    {"Mobile Number", Target::Phone, "mobile", 0, true},
    {"Home Address", Target::Address, "home", Street, false},
    {"Home Address 2", Target::Address, "home", Street2, false},
    {"Home City", Target::Address, "home", City, false},
    {"Home State", Target::Address, "home", State, false},
    {"Home ZipCode", Target::Address, "home", PostalCode, false},
    {"Home Country", Target::Address, "home", Country, false},
    {"Work Address", Target::Address, "work", Street, false},
    {"Work Address 2", Target::Address, "work", Street2, false},
    {"Work City", Target::Address, "work", City, false},
    {"Work State", Target::Address, "work", State, false},
    {"Work ZipCode", Target::Address, "work", PostalCode, false},
    {"Work Country", Target::Address, "work", Country, false},
    {"Job Title", Target::Field, "Job", 0, false},
    {"Department", Target::Field, "Department", 0, false},
    {"Organization", Target::Field, "Company", 0, false},
    {"Web Page 1", Target::Url, "work", 0, false},
    {"Web Page 2", Target::Url, "home", 0, false},
    {"Birth Year", Target::BirthPart, "", 0, false},
    {"Birth Month", Target::BirthPart, "", 1, false},
    {"Birth Day", Target::BirthPart, "", 2, false},
    {"Notes", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Windows Live Mail with German headers.
const NamedColumn kLiveMailGermanColumns[] = {
    {"Vorname", Target::Field, "First", 0, true},
    {"Nachname", Target::Field, "Last", 0, true},
    {"Weitere Vornamen", Target::Field, "Middle", 0, false},
    {"Name", Target::WholeName, "", 0, false},
    {"Spitzname", Target::Field, "Nickname", 0, false},
    {"E-Mail-Adresse", Target::Email, "", 0, true},
    {"Straße (privat)", Target::Address, "home", Street, false},
    {"Ort (privat)", Target::Address, "home", City, false},
    {"Postleitzahl (privat)", Target::Address, "home", PostalCode, false},
    {"Bundesland (privat)", Target::Address, "home", State, false},
    {"Land/Region (privat)", Target::Address, "home", Country, false},
    {"Telefon (privat)", Target::Phone, "home", 0, false},
    {"Fax (privat)", Target::Phone, "home fax", 0, false},
    {"Mobiltelefon", Target::Phone, "mobile", 0, false},
    {"Persönliche Webseite", Target::Url, "home", 0, false},
    {"Straße (geschäftlich)", Target::Address, "work", Street, false},
    {"Ort (geschäftlich)", Target::Address, "work", City, false},
    {"Postleitzahl (geschäftlich)", Target::Address, "work", PostalCode, false},
    {"Bundesland (geschäftlich)", Target::Address, "work", State, false},
    {"Land/Region (geschäftlich)", Target::Address, "work", Country, false},
    {"Webseite (geschäftlich)", Target::Url, "work", 0, false},
    {"Telefon (geschäftlich)", Target::Phone, "work", 0, false},
    {"Fax (geschäftlich)", Target::Phone, "work fax", 0, false},
    {"Pager", Target::Phone, "pager", 0, false},
    {"Firma", Target::Field, "Company", 0, false},
    {"Position", Target::Field, "Job", 0, false},
    {"Abteilung", Target::Field, "Department", 0, false},
    {"Geburtstag", Target::Birthday, "", 0, false},
    {"Notizen", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Windows Live Mail with French headers.
const NamedColumn kLiveMailFrenchColumns[] = {
    {"Prénom", Target::Field, "First", 0, true},
    {"Nom", Target::Field, "Last", 0, false},
    {"Deuxième prénom", Target::Field, "Middle", 0, false},
    {"Nom complet", Target::WholeName, "", 0, false},
    {"Surnom", Target::Field, "Nickname", 0, false},
    {"Adresse de messagerie", Target::Email, "", 0, true},
    {"Rue (domicile)", Target::Address, "home", Street, false},
    {"Ville (domicile)", Target::Address, "home", City, false},
    {"Code postal (domicile)", Target::Address, "home", PostalCode, false},
    {"Département/Région (domicile)", Target::Address, "home", State, false},
    {"Pays/Région (domicile)", Target::Address, "home", Country, false},
    {"Téléphone (domicile)", Target::Phone, "home", 0, false},
    {"Télécopie (domicile)", Target::Phone, "home fax", 0, false},
    {"Téléphone mobile", Target::Phone, "mobile", 0, false},
    {"Page Web personnelle", Target::Url, "home", 0, false},
    {"Rue (bureau)", Target::Address, "work", Street, false},
    {"Ville (bureau)", Target::Address, "work", City, false},
    {"Code postal (bureau)", Target::Address, "work", PostalCode, false},
    {"Département/Région (bureau)", Target::Address, "work", State, false},
    {"Pays/Région (bureau)", Target::Address, "work", Country, false},
    {"Page Web professionnelle", Target::Url, "work", 0, false},
    {"Téléphone (bureau)", Target::Phone, "work", 0, false},
    {"Télécopie (bureau)", Target::Phone, "work fax", 0, false},
    {"Radiomessagerie", Target::Phone, "pager", 0, false},
    {"Société", Target::Field, "Company", 0, false},
    {"Fonction", Target::Field, "Job", 0, false},
    {"Service", Target::Field, "Department", 0, false},
    {"Anniversaire", Target::Birthday, "", 0, false},
    {"Remarques", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// The localized layouts' column names are those of the programs' own exports: Outlook's from the
// column tables of Microsoft's importer of such files and from exports in public projects' tests,
// Thunderbird's from its own locale files. Where one program names two columns alike (French
// Outlook's "Titre", French Thunderbird's "Ville"), they stand in file order.
// Outlook desktop with German headers.
const NamedColumn kOutlookGermanColumns[] = {
    {"Anrede", Target::Field, "Prefix", 0, true},
    {"Vorname", Target::Field, "First", 0, false},
    {"Weitere Vornamen", Target::Field, "Middle", 0, false},
    {"Nachname", Target::Field, "Last", 0, false},
    {"Suffix", Target::Field, "Suffix", 0, false},
    {"Vorname Yomi", Target::Field, "FirstNameYomi", 0, true},
    {"Nachname Yomi", Target::Field, "LastNameYomi", 0, true},
    {"Firma", Target::Field, "Company", 0, false},
    {"Abteilung", Target::Field, "Department", 0, false},
    {"Position", Target::Field, "Job", 0, false},
    {"Straße geschäftlich", Target::Address, "work", Street, true},
    {"Straße geschäftlich 2", Target::Address, "work", Street2, true},
    {"Straße geschäftlich 3", Target::Address, "work", Street3, true},
    {"Ort geschäftlich", Target::Address, "work", City, true},
    {"Region geschäftlich", Target::Address, "work", State, true},
    {"Postleitzahl geschäftlich", Target::Address, "work", PostalCode, true},
    {"Land/Region geschäftlich", Target::Address, "work", Country, true},
    {"Straße privat", Target::Address, "home", Street, true},
    {"Straße privat 2", Target::Address, "home", Street2, true},
    {"Straße privat 3", Target::Address, "home", Street3, true},
    {"Ort privat", Target::Address, "home", City, true},
    {"Bundesland/Kanton privat", Target::Address, "home", State, true},
    {"Postleitzahl privat", Target::Address, "home", PostalCode, true},
    {"Land/Region privat", Target::Address, "home", Country, true},
    {"Weitere Straße", Target::Address, "other", Street, true},
    {"Weitere Straße 2", Target::Address, "other", Street2, true},
    {"Weitere Straße 3", Target::Address, "other", Street3, true},
    {"Weiterer Ort", Target::Address, "other", City, true},
    {"Weiteres/r Bundesland/Kanton", Target::Address, "other", State, true},
    {"Weitere Postleitzahl", Target::Address, "other", PostalCode, true},
    {"Weiteres/e Land/Region", Target::Address, "other", Country, true},
    {"Telefon Assistent", Target::Phone, "assistant", 0, true},
    {"Fax geschäftlich", Target::Phone, "work fax", 0, true},
    {"Telefon geschäftlich", Target::Phone, "work", 0, true},
    {"Telefon geschäftlich 2", Target::Phone, "work", 0, true},
    {"Rückmeldung", Target::Phone, "callback", 0, true},
    {"Autotelefon", Target::Phone, "car", 0, true},
    {"Telefon Firma", Target::Phone, "main", 0, true},
    {"Fax privat", Target::Phone, "home fax", 0, true},
    {"Telefon privat", Target::Phone, "home", 0, true},
    {"Telefon privat 2", Target::Phone, "home", 0, true},
    {"ISDN", Target::Phone, "ISDN", 0, false},
    {"Mobiltelefon", Target::Phone, "mobile", 0, false},
    {"Weiteres Fax", Target::Phone, "other fax", 0, true},
    {"Weiteres Telefon", Target::Phone, "other", 0, true},
    {"Pager", Target::Phone, "pager", 0, false},
    {"Haupttelefon", Target::Phone, "main", 0, true},
    {"Mobiltelefon 2", Target::Phone, "radio", 0, true},
    {"Telefon für Hörbehinderte", Target::Phone, "TTY/TDD", 0, true},
    {"Telex", Target::Phone, "telex", 0, false},
    {"E-Mail-Adresse", Target::Email, "", 0, false},
    {"E-Mail 2: Adresse", Target::Email, "", 0, true},
    {"E-Mail 3: Adresse", Target::Email, "", 0, true},
    {"E-Mail: Angezeigter Name", Target::Ignore, "", 0, true},
    {"E-Mail 2: Angezeigter Name", Target::Ignore, "", 0, true},
    {"E-Mail 3: Angezeigter Name", Target::Ignore, "", 0, true},
    {"E-Mail-Typ", Target::Ignore, "", 0, true},
    {"E-Mail 2: Typ", Target::Ignore, "", 0, true},
    {"E-Mail 3: Typ", Target::Ignore, "", 0, true},
    {"Webseite", Target::Url, "home page", 0, true},
    {"Geburtstag", Target::Birthday, "", 0, false},
    {"Jahrestag", Target::Anniversary, "", 0, true},
    {"Partner", Target::Related, "spouse", 0, false},
    {"Kinder", Target::Related, "child", 0, true},
    {"Name des/der Vorgesetzten", Target::Related, "manager", 0, true},
    {"Name Assistent", Target::Related, "assistant", 0, true},
    {"Kategorien", Target::Groups, "", 0, true},
    {"Notizen", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Outlook desktop with French headers.
const NamedColumn kOutlookFrenchColumns[] = {
    {"Titre", Target::Field, "Prefix", 0, true},
    {"Prénom", Target::Field, "First", 0, false},
    {"Deuxième prénom", Target::Field, "Middle", 0, false},
    {"Nom", Target::Field, "Last", 0, false},
    {"Suffixe", Target::Field, "Suffix", 0, true},
    {"Prénom Yomi", Target::Field, "FirstNameYomi", 0, true},
    {"Nom Yomi", Target::Field, "LastNameYomi", 0, true},
    {"Société", Target::Field, "Company", 0, false},
    {"Service", Target::Field, "Department", 0, false},
    {"Titre", Target::Field, "Job", 0, true},
    {"Rue (bureau)", Target::Address, "work", Street, false},
    {"Rue (bureau) 2", Target::Address, "work", Street2, true},
    {"Rue (bureau) 3", Target::Address, "work", Street3, true},
    {"Ville (bureau)", Target::Address, "work", City, false},
    {"Dép/Région (bureau)", Target::Address, "work", State, true},
    {"Code postal (bureau)", Target::Address, "work", PostalCode, false},
    {"Pays/Région (bureau)", Target::Address, "work", Country, false},
    {"Pays (bureau)", Target::Address, "work", Country, true},
    {"Rue (domicile)", Target::Address, "home", Street, false},
    {"Rue (domicile) 2", Target::Address, "home", Street2, true},
    {"Rue (domicile) 3", Target::Address, "home", Street3, true},
    {"Ville (domicile)", Target::Address, "home", City, false},
    {"Dép/Région (domicile)", Target::Address, "home", State, true},
    {"Code postal (domicile)", Target::Address, "home", PostalCode, false},
    {"Pays/Région (domicile)", Target::Address, "home", Country, false},
    {"Pays (domicile)", Target::Address, "home", Country, true},
    {"Rue (autre)", Target::Address, "other", Street, true},
    {"Rue (autre) 2", Target::Address, "other", Street2, true},
    {"Rue (autre) 3", Target::Address, "other", Street3, true},
    {"Ville (autre)", Target::Address, "other", City, true},
    {"Dép/Région (autre)", Target::Address, "other", State, true},
    {"Code postal (autre)", Target::Address, "other", PostalCode, true},
    {"Pays/Région (autre)", Target::Address, "other", Country, true},
    {"Pays (autre)", Target::Address, "other", Country, true},
    {"Téléphone de l'assistant(e)", Target::Phone, "assistant", 0, true},
    {"Télécopie (bureau)", Target::Phone, "work fax", 0, false},
    {"Téléphone (bureau)", Target::Phone, "work", 0, false},
    {"Téléphone 2 (bureau)", Target::Phone, "work", 0, true},
    {"Rappel", Target::Phone, "callback", 0, true},
    {"Téléphone (voiture)", Target::Phone, "car", 0, true},
    {"Téléphone société", Target::Phone, "main", 0, true},
    {"Télécopie (domicile)", Target::Phone, "home fax", 0, false},
    {"Téléphone (domicile)", Target::Phone, "home", 0, false},
    {"Téléphone 2 (domicile)", Target::Phone, "home", 0, true},
    {"RNIS", Target::Phone, "ISDN", 0, true},
    {"Tél. mobile", Target::Phone, "mobile", 0, true},
    {"Télécopie (autre)", Target::Phone, "other fax", 0, true},
    {"Téléphone (autre)", Target::Phone, "other", 0, true},
    {"Récepteur de radiomessagerie", Target::Phone, "pager", 0, true},
    {"Téléphone principal", Target::Phone, "main", 0, true},
    {"Radio téléphone", Target::Phone, "radio", 0, true},
    {"Téléphone TDD/TTY", Target::Phone, "TTY/TDD", 0, true},
    {"Télex", Target::Phone, "telex", 0, false},
    {"Adresse de messagerie", Target::Email, "", 0, false},
    {"Adresse de messagerie 2", Target::Email, "", 0, true},
    {"Adresse de messagerie 3", Target::Email, "", 0, true},
    {"Nom complet de l'adresse de messagerie", Target::Ignore, "", 0, true},
    {"Nom complet de l'adresse de messagerie 2", Target::Ignore, "", 0, true},
    {"Nom complet de l'adresse de messagerie 3", Target::Ignore, "", 0, true},
    {"Type de messagerie", Target::Ignore, "", 0, true},
    {"Type de messagerie 2", Target::Ignore, "", 0, true},
    {"Type de messagerie 3", Target::Ignore, "", 0, true},
    {"Page Web", Target::Url, "home page", 0, true},
    {"Anniversaire", Target::Birthday, "", 0, false},
    {"Anniversaire de mariage ou fête", Target::Anniversary, "", 0, true},
    {"Conjoint(e)", Target::Related, "spouse", 0, true},
    {"Enfants", Target::Related, "child", 0, true},
    {"Responsable", Target::Related, "manager", 0, true},
    {"Nom de l'assistant(e)", Target::Related, "assistant", 0, true},
    {"Catégories", Target::Groups, "", 0, true},
    {"Notes", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Outlook desktop with Spanish headers.
const NamedColumn kOutlookSpanishColumns[] = {
    {"Title", Target::Field, "Prefix", 0, false},
    {"Nombre", Target::Field, "First", 0, false},
    {"Segundo nombre", Target::Field, "Middle", 0, true},
    {"Apellidos", Target::Field, "Last", 0, false},
    {"Suffix", Target::Field, "Suffix", 0, false},
    {"Yomi especificada", Target::Field, "FirstNameYomi", 0, true},
    {"Apellido Yomi", Target::Field, "LastNameYomi", 0, true},
    {"Organización", Target::Field, "Company", 0, false},
    {"Department", Target::Field, "Department", 0, false},
    {"Puesto", Target::Field, "Job", 0, false},
    {"Calle del trabajo", Target::Address, "work", Street, true},
    {"Calle del trabajo 2", Target::Address, "work", Street2, true},
    {"Calle del trabajo 3", Target::Address, "work", Street3, true},
    {"Ciudad de trabajo", Target::Address, "work", City, true},
    {"Provincia o estado de trabajo", Target::Address, "work", State, true},
    {"Código postal del trabajo", Target::Address, "work", PostalCode, true},
    {"País o región del trabajo", Target::Address, "work", Country, true},
    {"Home Street", Target::Address, "home", Street, false},
    {"Home Street 2", Target::Address, "home", Street2, false},
    {"Home Street 3", Target::Address, "home", Street3, false},
    {"Home City", Target::Address, "home", City, false},
    {"Home State", Target::Address, "home", State, false},
    {"Home Postal Code", Target::Address, "home", PostalCode, false},
    {"País o región del domicilio", Target::Address, "home", Country, true},
    {"Otra calle", Target::Address, "other", Street, true},
    {"Otra calle 2", Target::Address, "other", Street2, true},
    {"Otra calle 3", Target::Address, "other", Street3, true},
    {"Otra ciudad", Target::Address, "other", City, true},
    {"Otra provincia o estado", Target::Address, "other", State, true},
    {"Otro código postal", Target::Address, "other", PostalCode, true},
    {"Otro país o región", Target::Address, "other", Country, true},
    {"Assistant's Phone", Target::Phone, "assistant", 0, false},
    {"Business Fax", Target::Phone, "work fax", 0, false},
    {"Teléfono del trabajo", Target::Phone, "work", 0, true},
    {"Business Phone 2", Target::Phone, "work", 0, false},
    {"Devolución de llamada", Target::Phone, "callback", 0, true},
    {"Car Phone", Target::Phone, "car", 0, false},
    {"Número de centralita de la organización", Target::Phone, "main", 0, true},
    {"Home Fax", Target::Phone, "home fax", 0, false},
    {"Particular", Target::Phone, "home", 0, true},
    {"Home Phone 2", Target::Phone, "home", 0, false},
    {"ISDN", Target::Phone, "ISDN", 0, false},
    {"Mobile Phone", Target::Phone, "mobile", 0, false},
    {"Otro fax", Target::Phone, "other fax", 0, true},
    {"Otro teléfono", Target::Phone, "other", 0, true},
    {"Pager", Target::Phone, "pager", 0, false},
    {"Teléfono principal", Target::Phone, "main", 0, true},
    {"Radioteléfono", Target::Phone, "radio", 0, true},
    {"Número de teletipo", Target::Phone, "TTY/TDD", 0, true},
    {"Télex", Target::Phone, "telex", 0, false},
    {"E-mail Address", Target::Email, "", 0, false},
    {"Dirección de correo electrónico 2", Target::Email, "", 0, true},
    {"Dirección del correo electrónico 3", Target::Email, "", 0, true},
    {"Nombre de pantalla de correo electrónico", Target::Ignore, "", 0, true},
    {"Nombre de pantalla de correo electrónico 2", Target::Ignore, "", 0, true},
    {"Nombre de pantalla de correo electrónico 3", Target::Ignore, "", 0, true},
    {"E-mail Type", Target::Ignore, "", 0, false},
    {"Tipo de correo electrónico 2", Target::Ignore, "", 0, true},
    {"Tipo de correo electrónico 3", Target::Ignore, "", 0, true},
    {"Página web", Target::Url, "home page", 0, true},
    {"Birthday", Target::Birthday, "", 0, false},
    {"Anniversary", Target::Anniversary, "", 0, false},
    {"Spouse", Target::Related, "spouse", 0, false},
    {"Hijos", Target::Related, "child", 0, true},
    {"Nombre del director", Target::Related, "manager", 0, true},
    {"Assistant's Name", Target::Related, "assistant", 0, false},
    {"Categorías", Target::Groups, "", 0, true},
    {"Notes", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Outlook desktop with Italian headers.
const NamedColumn kOutlookItalianColumns[] = {
    {"Titolo", Target::Field, "Prefix", 0, true},
    {"Nome", Target::Field, "First", 0, false},
    {"Secondo nome", Target::Field, "Middle", 0, true},
    {"Cognome", Target::Field, "Last", 0, false},
    {"Titolo straniero", Target::Field, "Suffix", 0, true},
    {"Given Yomi", Target::Field, "FirstNameYomi", 0, false},
    {"Surname Yomi", Target::Field, "LastNameYomi", 0, false},
    {"Società", Target::Field, "Company", 0, true},
    {"Reparto", Target::Field, "Department", 0, false},
    {"Posizione", Target::Field, "Job", 0, true},
    {"Via (uff.)", Target::Address, "work", Street, true},
    {"Via (uff.) 2", Target::Address, "work", Street2, true},
    {"Via (uff.) 3", Target::Address, "work", Street3, true},
    {"Città (uff.)", Target::Address, "work", City, true},
    {"Provincia (uff.)", Target::Address, "work", State, true},
    {"CAP (uff.)", Target::Address, "work", PostalCode, true},
    {"Paese (uff.)", Target::Address, "work", Country, true},
    {"Paese/area geografica (uff.)", Target::Address, "work", Country, true},
    {"Via (ab.)", Target::Address, "home", Street, true},
    {"Via (ab.) 2", Target::Address, "home", Street2, true},
    {"Via (ab.) 3", Target::Address, "home", Street3, true},
    {"Città (ab.)", Target::Address, "home", City, true},
    {"Provincia (ab.)", Target::Address, "home", State, true},
    {"CAP (ab.)", Target::Address, "home", PostalCode, true},
    {"Paese (ab.)", Target::Address, "home", Country, true},
    {"Paese/area geografica (ab.)", Target::Address, "home", Country, true},
    {"Altra via", Target::Address, "other", Street, true},
    {"Altra via 2", Target::Address, "other", Street2, true},
    {"Altra via 3", Target::Address, "other", Street3, true},
    {"Altra città", Target::Address, "other", City, true},
    {"Altra provincia", Target::Address, "other", State, true},
    {"Altro CAP", Target::Address, "other", PostalCode, true},
    {"Altro paese", Target::Address, "other", Country, true},
    {"Altro paese/area geografica", Target::Address, "other", Country, true},
    {"Telefono assistente", Target::Phone, "assistant", 0, true},
    {"Fax (uff.)", Target::Phone, "work fax", 0, true},
    {"Ufficio", Target::Phone, "work", 0, true},
    {"Ufficio 2", Target::Phone, "work", 0, true},
    {"Richiamata automatica", Target::Phone, "callback", 0, true},
    {"Telefono auto", Target::Phone, "car", 0, true},
    {"Telefono principale società", Target::Phone, "main", 0, true},
    {"Fax (ab.)", Target::Phone, "home fax", 0, true},
    {"Abitazione", Target::Phone, "home", 0, true},
    {"Abitazione 2", Target::Phone, "home", 0, true},
    {"ISDN", Target::Phone, "ISDN", 0, false},
    {"Cellulare", Target::Phone, "mobile", 0, true},
    {"Altro fax", Target::Phone, "other fax", 0, true},
    {"Altro telefono", Target::Phone, "other", 0, true},
    {"Cercapersone", Target::Phone, "pager", 0, true},
    {"Telefono principale", Target::Phone, "main", 0, true},
    {"Radiotelefono", Target::Phone, "radio", 0, true},
    {"Telefono TTY/TDD", Target::Phone, "TTY/TDD", 0, true},
    {"Telex", Target::Phone, "telex", 0, false},
    {"Indirizzo posta elettronica", Target::Email, "", 0, true},
    {"Indirizzo posta elettronica 2", Target::Email, "", 0, true},
    {"Indirizzo posta elettronica 3", Target::Email, "", 0, true},
    {"Nome visualizzato posta elettronica", Target::Ignore, "", 0, true},
    {"Nome visualizzato posta elettronica 2", Target::Ignore, "", 0, true},
    {"Nome visualizzato posta elettronica 3", Target::Ignore, "", 0, true},
    {"Tipo posta elettronica", Target::Ignore, "", 0, true},
    {"Tipo posta elettronica 2", Target::Ignore, "", 0, true},
    {"Tipo posta elettronica 3", Target::Ignore, "", 0, true},
    {"Pagina Web", Target::Url, "home page", 0, true},
    {"Compleanno", Target::Birthday, "", 0, true},
    {"Anniversario", Target::Anniversary, "", 0, true},
    {"Nome coniuge", Target::Related, "spouse", 0, true},
    {"Nome coniuge/partner", Target::Related, "spouse", 0, true},
    {"Figli", Target::Related, "child", 0, true},
    {"Nome manager", Target::Related, "manager", 0, true},
    {"Nome assistente", Target::Related, "assistant", 0, true},
    {"Categorie", Target::Groups, "", 0, true},
    {"Notes", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Outlook desktop with Dutch headers.
const NamedColumn kOutlookDutchColumns[] = {
    {"Titel", Target::Field, "Prefix", 0, true},
    {"Voornaam", Target::Field, "First", 0, false},
    {"Middelste naam", Target::Field, "Middle", 0, true},
    {"Achternaam", Target::Field, "Last", 0, false},
    {"Achtervoegsel", Target::Field, "Suffix", 0, true},
    {"Given Yomi", Target::Field, "FirstNameYomi", 0, false},
    {"Surname Yomi", Target::Field, "LastNameYomi", 0, false},
    {"Bedrijf", Target::Field, "Company", 0, true},
    {"Afdeling", Target::Field, "Department", 0, false},
    {"Functie", Target::Field, "Job", 0, true},
    {"Werkadres, straat", Target::Address, "work", Street, true},
    {"Werkadres 2, straat", Target::Address, "work", Street2, true},
    {"Werkadres 3, straat", Target::Address, "work", Street3, true},
    {"Werkadres, plaats", Target::Address, "work", City, true},
    {"Werkadres, provincie", Target::Address, "work", State, true},
    {"Werkadres, postcode", Target::Address, "work", PostalCode, true},
    {"Land/regio (werk)", Target::Address, "work", Country, true},
    {"Huisadres, straat", Target::Address, "home", Street, true},
    {"Huisadres, straat 2", Target::Address, "home", Street2, true},
    {"Huisadres, straat 3", Target::Address, "home", Street3, true},
    {"Huisadres, plaats", Target::Address, "home", City, true},
    {"Huisadres, provincie", Target::Address, "home", State, true},
    {"Huisadres, postcode", Target::Address, "home", PostalCode, true},
    {"Land/regio (thuis)", Target::Address, "home", Country, true},
    {"Ander adres, straat", Target::Address, "other", Street, true},
    {"Ander adres, straat 2", Target::Address, "other", Street2, true},
    {"Ander adres, straat 3", Target::Address, "other", Street3, true},
    {"Ander adres, plaats", Target::Address, "other", City, true},
    {"Ander adres, provincie", Target::Address, "other", State, true},
    {"Ander adres, postcode", Target::Address, "other", PostalCode, true},
    {"Land/regio (anders)", Target::Address, "other", Country, true},
    {"Telefoon assistent", Target::Phone, "assistant", 0, true},
    {"Fax op werk", Target::Phone, "work fax", 0, true},
    {"Telefoon op werk", Target::Phone, "work", 0, true},
    {"Telefoon op werk 2", Target::Phone, "work", 0, true},
    {"Terugbellen", Target::Phone, "callback", 0, true},
    {"Autotelefoon", Target::Phone, "car", 0, true},
    {"Hoofdtelefoon bedrijf", Target::Phone, "main", 0, true},
    {"Fax thuis", Target::Phone, "home fax", 0, true},
    {"Telefoon thuis", Target::Phone, "home", 0, false},
    {"Telefoon thuis 2", Target::Phone, "home", 0, true},
    {"ISDN", Target::Phone, "ISDN", 0, false},
    {"Mobiele telefoon", Target::Phone, "mobile", 0, true},
    {"Andere fax", Target::Phone, "other fax", 0, true},
    {"Andere telefoon", Target::Phone, "other", 0, true},
    {"Pager", Target::Phone, "pager", 0, false},
    {"Hoofdtelefoon", Target::Phone, "main", 0, true},
    {"Radiotelefoon", Target::Phone, "radio", 0, true},
    {"Teksttelefoon", Target::Phone, "TTY/TDD", 0, true},
    {"Telex", Target::Phone, "telex", 0, false},
    {"E-mailadres", Target::Email, "", 0, true},
    {"E-mailadres 2", Target::Email, "", 0, true},
    {"E-mailadres 3", Target::Email, "", 0, true},
    {"Weergavenaam voor e-mail", Target::Ignore, "", 0, true},
    {"E-mail, weergegeven naam 2", Target::Ignore, "", 0, true},
    {"E-mail, weergegeven naam 3", Target::Ignore, "", 0, true},
    {"E-mailtype", Target::Ignore, "", 0, true},
    {"E-mailtype 2", Target::Ignore, "", 0, true},
    {"E-mailtype 3", Target::Ignore, "", 0, true},
    {"Webpagina", Target::Url, "home page", 0, true},
    {"Verjaardag", Target::Birthday, "", 0, true},
    {"Speciale datum", Target::Anniversary, "", 0, true},
    {"Partner", Target::Related, "spouse", 0, false},
    {"Kinderen", Target::Related, "child", 0, true},
    {"Naam manager", Target::Related, "manager", 0, true},
    {"Naam assistent", Target::Related, "assistant", 0, true},
    {"Categorieën", Target::Groups, "", 0, true},
    {"Notities", Target::Field, "Notes", 0, true},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Outlook desktop with Brazilian Portuguese headers.
const NamedColumn kOutlookBrazilianPortugueseColumns[] = {
    {"Tratamento", Target::Field, "Prefix", 0, true},
    {"Primeiro nome", Target::Field, "First", 0, false},
    {"Segundo nome", Target::Field, "Middle", 0, true},
    {"Sobrenome", Target::Field, "Last", 0, false},
    {"Sufixo", Target::Field, "Suffix", 0, false},
    {"Yomi fornecido", Target::Field, "FirstNameYomi", 0, true},
    {"Yomi (sobrenome)", Target::Field, "LastNameYomi", 0, true},
    {"Empresa", Target::Field, "Company", 0, false},
    {"Departamento", Target::Field, "Department", 0, false},
    {"Cargo", Target::Field, "Job", 0, false},
    {"Business Street", Target::Address, "work", Street, false},
    {"Rua do endereço comercial 2", Target::Address, "work", Street2, true},
    {"Rua do endereço comercial 3", Target::Address, "work", Street3, true},
    {"Business City", Target::Address, "work", City, false},
    {"Business State", Target::Address, "work", State, false},
    {"Business Postal Code", Target::Address, "work", PostalCode, false},
    {"País/Região da Empresa", Target::Address, "work", Country, false},
    {"Endereço residencial", Target::Address, "home", Street, true},
    {"Endereço residencial 2", Target::Address, "home", Street2, true},
    {"Endereço residencial 3", Target::Address, "home", Street3, true},
    {"Cidade do endereço residencial", Target::Address, "home", City, true},
    {"Estado", Target::Address, "home", State, false},
    {"CEP do endereço residencial", Target::Address, "home", PostalCode, true},
    {"País/Região de Residência", Target::Address, "home", Country, true},
    {"Outro endereço", Target::Address, "other", Street, true},
    {"Outro endereço 2", Target::Address, "other", Street2, true},
    {"Outro endereço 3", Target::Address, "other", Street3, true},
    {"Cidade", Target::Address, "other", City, false},
    {"Outro Estado", Target::Address, "other", State, true},
    {"CEP", Target::Address, "other", PostalCode, false},
    {"Outro País/Região", Target::Address, "other", Country, false},
    {"Telefone do assistente", Target::Phone, "assistant", 0, true},
    {"Fax comercial", Target::Phone, "work fax", 0, true},
    {"Telefone comercial", Target::Phone, "work", 0, false},
    {"Telefone comercial 2", Target::Phone, "work", 0, true},
    {"Retorno de chamada", Target::Phone, "callback", 0, true},
    {"Telefone do carro", Target::Phone, "car", 0, false},
    {"Telefone principal da empresa", Target::Phone, "main", 0, false},
    {"Fax residencial", Target::Phone, "home fax", 0, true},
    {"Telefone residencial", Target::Phone, "home", 0, false},
    {"Telefone residencial 2", Target::Phone, "home", 0, true},
    {"ISDN", Target::Phone, "ISDN", 0, false},
    {"Telefone celular", Target::Phone, "mobile", 0, true},
    {"Outro fax", Target::Phone, "other fax", 0, true},
    {"Outro telefone", Target::Phone, "other", 0, false},
    {"Pager", Target::Phone, "pager", 0, false},
    {"Telefone principal", Target::Phone, "main", 0, true},
    {"Radiofone", Target::Phone, "radio", 0, true},
    {"Telefone TTY/TDD", Target::Phone, "TTY/TDD", 0, true},
    {"Telex", Target::Phone, "telex", 0, false},
    {"E-mail Address", Target::Email, "", 0, false},
    {"Endereço de email 2", Target::Email, "", 0, true},
    {"Endereço de email 3", Target::Email, "", 0, true},
    {"Nome para exibição do email", Target::Ignore, "", 0, true},
    {"Nome para exibição do email 2", Target::Ignore, "", 0, true},
    {"Nome para exibição do email 3", Target::Ignore, "", 0, true},
    {"Tipo de email", Target::Ignore, "", 0, true},
    {"Tipo de email 2", Target::Ignore, "", 0, true},
    {"Tipo de email 3", Target::Ignore, "", 0, true},
    {"Página da Web", Target::Url, "home page", 0, true},
    {"Birthday", Target::Birthday, "", 0, false},
    {"Datas especiais", Target::Anniversary, "", 0, true},
    {"Spouse", Target::Related, "spouse", 0, false},
    {"Filhos", Target::Related, "child", 0, false},
    {"Nome do gerenciador", Target::Related, "manager", 0, true},
    {"Nome do assistente", Target::Related, "assistant", 0, false},
    {"Categorias", Target::Groups, "", 0, false},
    {"Anotações", Target::Field, "Notes", 0, true},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Outlook desktop with European Portuguese headers.
const NamedColumn kOutlookEuropeanPortugueseColumns[] = {
    {"Título", Target::Field, "Prefix", 0, true},
    {"Primeiro nome", Target::Field, "First", 0, false},
    {"Outros nomes/apelidos", Target::Field, "Middle", 0, true},
    {"Apelido", Target::Field, "Last", 0, false},
    {"Sufixo", Target::Field, "Suffix", 0, false},
    {"Given Yomi", Target::Field, "FirstNameYomi", 0, false},
    {"Surname Yomi", Target::Field, "LastNameYomi", 0, false},
    {"Empresa", Target::Field, "Company", 0, false},
    {"Departamento", Target::Field, "Department", 0, false},
    {"Cargo", Target::Field, "Job", 0, false},
    {"Rua da empresa", Target::Address, "work", Street, true},
    {"Rua da empresa 2", Target::Address, "work", Street2, true},
    {"Rua da empresa 3", Target::Address, "work", Street3, true},
    {"Localidade da empresa", Target::Address, "work", City, true},
    {"Distrito da empresa", Target::Address, "work", State, true},
    {"Código postal da empresa", Target::Address, "work", PostalCode, true},
    {"País/Região da Empresa", Target::Address, "work", Country, false},
    {"Rua da residência", Target::Address, "home", Street, true},
    {"Rua da residência (2)", Target::Address, "home", Street2, true},
    {"Rua da residência (3)", Target::Address, "home", Street3, true},
    {"Localidade da residência", Target::Address, "home", City, true},
    {"Distrito da residência", Target::Address, "home", State, true},
    {"Código postal da residência", Target::Address, "home", PostalCode, true},
    {"País da Residência/Região", Target::Address, "home", Country, true},
    {"Rua do outro endereço", Target::Address, "other", Street, true},
    {"Rua do outro endereço 2", Target::Address, "other", Street2, true},
    {"Rua do outro endereço 3", Target::Address, "other", Street3, true},
    {"Localidade do outro endereço", Target::Address, "other", City, true},
    {"Distrito do outro endereço", Target::Address, "other", State, true},
    {"Código postal do outro endereço", Target::Address, "other", PostalCode, true},
    {"Outro País/Região", Target::Address, "other", Country, false},
    {"Telefone do assistente", Target::Phone, "assistant", 0, true},
    {"Fax da empresa", Target::Phone, "work fax", 0, true},
    {"Telefone da empresa", Target::Phone, "work", 0, true},
    {"2º telefone da empresa", Target::Phone, "work", 0, true},
    {"Tel. de resposta", Target::Phone, "callback", 0, true},
    {"Telefone do carro", Target::Phone, "car", 0, false},
    {"Telefone principal da empresa", Target::Phone, "main", 0, false},
    {"Fax da residência", Target::Phone, "home fax", 0, true},
    {"Telefone da residência", Target::Phone, "home", 0, true},
    {"2º telefone da residência", Target::Phone, "home", 0, true},
    {"RDIS", Target::Phone, "ISDN", 0, true},
    {"Telemóvel", Target::Phone, "mobile", 0, true},
    {"Outro fax", Target::Phone, "other fax", 0, true},
    {"Outro telefone", Target::Phone, "other", 0, false},
    {"Pager", Target::Phone, "pager", 0, false},
    {"Telefone principal", Target::Phone, "main", 0, true},
    {"Radiotelefone", Target::Phone, "radio", 0, true},
    {"Telefone TTY/TDD", Target::Phone, "TTY/TDD", 0, true},
    {"Telex", Target::Phone, "telex", 0, false},
    {"Endereço de correio electrónico", Target::Email, "", 0, true},
    {"Endereço do correio electrónico 2", Target::Email, "", 0, true},
    {"Endereço do correio electrónico 3", Target::Email, "", 0, true},
    {"Nome a apresentar para o correio electrónico", Target::Ignore, "", 0, true},
    {"Nome a apresentar para o correio electrónico 2", Target::Ignore, "", 0, true},
    {"Nome a apresentar para o correio electrónico 3", Target::Ignore, "", 0, true},
    {"Tipo de correio electrónico", Target::Ignore, "", 0, true},
    {"Tipo de correio electrónico 2", Target::Ignore, "", 0, true},
    {"Tipo de correio electrónico 3", Target::Ignore, "", 0, true},
    {"Página na Web", Target::Url, "home page", 0, true},
    {"Data de nascimento", Target::Birthday, "", 0, true},
    {"Aniversário", Target::Anniversary, "", 0, true},
    {"Cônjuge", Target::Related, "spouse", 0, true},
    {"Filhos", Target::Related, "child", 0, false},
    {"Nome do gestor", Target::Related, "manager", 0, true},
    {"Nome do assistente", Target::Related, "assistant", 0, false},
    {"Categorias", Target::Groups, "", 0, false},
    {"Notas", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Thunderbird with German headers.
const NamedColumn kThunderbirdGermanColumns[] = {
    {"Vorname", Target::Field, "First", 0, false},
    {"Nachname", Target::Field, "Last", 0, false},
    {"Anzeigename", Target::WholeName, "", 0, true},
    {"Spitzname", Target::Field, "Nickname", 0, false},
    {"Primäre E-Mail-Adresse", Target::Email, "", 0, true},
    {"Sekundäre E-Mail-Adresse", Target::Email, "", 0, true},
    {"Messenger-Name", Target::Im, "aim", 0, true},
    {"Tel. dienstlich", Target::Phone, "work", 0, true},
    {"Tel. privat", Target::Phone, "home", 0, true},
    {"Fax-Nummer", Target::Phone, "other fax", 0, true},
    {"Pager-Nummer", Target::Phone, "pager", 0, true},
    {"Mobil-Tel.-Nr.", Target::Phone, "mobile", 0, true},
    {"Privat: Adresse", Target::Address, "home", Street, true},
    {"Privat: Adresse 2", Target::Address, "home", Street2, true},
    {"Privat: Ort", Target::Address, "home", City, true},
    {"Privat: Bundesland", Target::Address, "home", State, true},
    {"Privat: PLZ", Target::Address, "home", PostalCode, true},
    {"Privat: Land", Target::Address, "home", Country, true},
    {"Dienstlich: Adresse", Target::Address, "work", Street, true},
    {"Dienstlich: Adresse 2", Target::Address, "work", Street2, true},
    {"Dienstlich: Ort", Target::Address, "work", City, true},
    {"Dienstlich: Bundesland", Target::Address, "work", State, true},
    {"Dienstlich: PLZ", Target::Address, "work", PostalCode, true},
    {"Dienstlich: Land", Target::Address, "work", Country, true},
    {"Arbeitstitel", Target::Field, "Job", 0, true},
    {"Abteilung", Target::Field, "Department", 0, false},
    {"Organisation", Target::Field, "Company", 0, false},
    {"Webseite 1", Target::Url, "work", 0, true},
    {"Webseite 2", Target::Url, "home", 0, true},
    {"Geburtsjahr", Target::BirthPart, "", 0, true},
    {"Geburtsmonat", Target::BirthPart, "", 1, true},
    {"Geburtstag", Target::BirthPart, "", 2, false},
    {"Notizen", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Thunderbird with French headers.
const NamedColumn kThunderbirdFrenchColumns[] = {
    {"Prénom", Target::Field, "First", 0, false},
    {"Nom de famille", Target::Field, "Last", 0, true},
    {"Nom à afficher", Target::WholeName, "", 0, true},
    {"Surnom", Target::Field, "Nickname", 0, false},
    {"Adresse électronique principale", Target::Email, "", 0, true},
    {"Adresse électronique secondaire", Target::Email, "", 0, true},
    {"Nom de l’écran", Target::Im, "aim", 0, true},
    {"Tél. professionnel", Target::Phone, "work", 0, true},
    {"Tél. personnel", Target::Phone, "home", 0, true},
    {"Fax", Target::Phone, "other fax", 0, false},
    {"Pager", Target::Phone, "pager", 0, false},
    {"Portable", Target::Phone, "mobile", 0, true},
    {"Adresse privée", Target::Address, "home", Street, true},
    {"Adresse privée 2", Target::Address, "home", Street2, true},
    {"Ville", Target::Address, "home", City, true},
    {"Pays/État", Target::Address, "home", State, true},
    {"Code postal", Target::Address, "home", PostalCode, true},
    {"Pays/Région (domicile)", Target::Address, "home", Country, false},
    {"Adresse professionnelle", Target::Address, "work", Street, true},
    {"Adresse professionnelle 2", Target::Address, "work", Street2, true},
    {"Ville", Target::Address, "work", City, true},
    {"Pays/État", Target::Address, "work", State, true},
    {"Code postal", Target::Address, "work", PostalCode, true},
    {"Pays/Région (bureau)", Target::Address, "work", Country, false},
    {"Profession", Target::Field, "Job", 0, true},
    {"Service", Target::Field, "Department", 0, false},
    {"Société", Target::Field, "Company", 0, false},
    {"Site web 1", Target::Url, "work", 0, true},
    {"Site web 2", Target::Url, "home", 0, true},
    {"Année de naissance", Target::BirthPart, "", 0, true},
    {"Mois", Target::BirthPart, "", 1, true},
    {"Jour", Target::BirthPart, "", 2, true},
    {"Notes", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Thunderbird with Spanish headers.
const NamedColumn kThunderbirdSpanishColumns[] = {
    {"Nombre", Target::Field, "First", 0, false},
    {"Apellidos", Target::Field, "Last", 0, false},
    {"Nombre mostrado", Target::WholeName, "", 0, true},
    {"Apodo", Target::Field, "Nickname", 0, true},
    {"Dirección de correo electrónico principal", Target::Email, "", 0, true},
    {"Dirección de correo electrónico secundaria", Target::Email, "", 0, true},
    {"Nombre en pantalla", Target::Im, "aim", 0, true},
    {"Teléfono (Trabajo)", Target::Phone, "work", 0, true},
    {"Teléfono particular", Target::Phone, "home", 0, true},
    {"Fax", Target::Phone, "other fax", 0, false},
    {"Buscapersonas", Target::Phone, "pager", 0, true},
    {"Teléfono móvil", Target::Phone, "mobile", 0, true},
    {"Dirección personal", Target::Address, "home", Street, true},
    {"Dirección personal 2", Target::Address, "home", Street2, true},
    {"Ciudad donde vive", Target::Address, "home", City, true},
    {"Provincia", Target::Address, "home", State, true},
    {"Código postal", Target::Address, "home", PostalCode, false},
    {"País de residencia", Target::Address, "home", Country, true},
    {"Dirección de trabajo", Target::Address, "work", Street, true},
    {"Dirección de trabajo 2", Target::Address, "work", Street2, true},
    {"Ciudad (Trabajo)", Target::Address, "work", City, true},
    {"Provincia (Trabajo)", Target::Address, "work", State, true},
    {"Código postal (Trabajo)", Target::Address, "work", PostalCode, true},
    {"País (Trabajo)", Target::Address, "work", Country, true},
    {"Puesto", Target::Field, "Job", 0, false},
    {"Departamento", Target::Field, "Department", 0, false},
    {"Organización", Target::Field, "Company", 0, false},
    {"Página web 1", Target::Url, "work", 0, false},
    {"Página web 2", Target::Url, "home", 0, false},
    {"Año de nacimiento", Target::BirthPart, "", 0, true},
    {"Mes de nacimiento", Target::BirthPart, "", 1, true},
    {"Día de nacimiento", Target::BirthPart, "", 2, true},
    {"Notas", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Thunderbird with Italian headers.
const NamedColumn kThunderbirdItalianColumns[] = {
    {"Nome", Target::Field, "First", 0, false},
    {"Cognome", Target::Field, "Last", 0, false},
    {"Nome visualizzato", Target::WholeName, "", 0, true},
    {"Soprannome", Target::Field, "Nickname", 0, true},
    {"Email primaria", Target::Email, "", 0, true},
    {"Email secondaria", Target::Email, "", 0, true},
    {"Nome Instant Messenger", Target::Im, "aim", 0, true},
    {"Telefono lavoro", Target::Phone, "work", 0, true},
    {"Telefono casa", Target::Phone, "home", 0, true},
    {"Numero fax", Target::Phone, "other fax", 0, true},
    {"Numero cercapersone", Target::Phone, "pager", 0, true},
    {"Numero cellulare", Target::Phone, "mobile", 0, true},
    {"Indirizzo di casa", Target::Address, "home", Street, true},
    {"Indirizzo di casa 2", Target::Address, "home", Street2, true},
    {"Città di residenza", Target::Address, "home", City, true},
    {"Provincia di residenza", Target::Address, "home", State, true},
    {"CAP di residenza", Target::Address, "home", PostalCode, true},
    {"Nazione di residenza", Target::Address, "home", Country, true},
    {"Indirizzo di lavoro", Target::Address, "work", Street, true},
    {"Indirizzo di lavoro 2", Target::Address, "work", Street2, true},
    {"Città di lavoro", Target::Address, "work", City, true},
    {"Provincia di lavoro", Target::Address, "work", State, true},
    {"CAP di lavoro", Target::Address, "work", PostalCode, true},
    {"Nazione di lavoro", Target::Address, "work", Country, true},
    {"Qualifica", Target::Field, "Job", 0, true},
    {"Reparto", Target::Field, "Department", 0, false},
    {"Organizzazione", Target::Field, "Company", 0, true},
    {"Pagina web 1", Target::Url, "work", 0, true},
    {"Pagina web 2", Target::Url, "home", 0, true},
    {"Anno di nascita", Target::BirthPart, "", 0, true},
    {"Mese di nascita", Target::BirthPart, "", 1, true},
    {"Giorno di nascita", Target::BirthPart, "", 2, true},
    {"Note", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Thunderbird with Dutch headers.
const NamedColumn kThunderbirdDutchColumns[] = {
    {"Voornaam", Target::Field, "First", 0, false},
    {"Achternaam", Target::Field, "Last", 0, false},
    {"Weergavenaam", Target::WholeName, "", 0, true},
    {"Bijnaam", Target::Field, "Nickname", 0, true},
    {"Primair e-mailadres", Target::Email, "", 0, true},
    {"Secundair e-mailadres", Target::Email, "", 0, true},
    {"Schermnaam", Target::Im, "aim", 0, true},
    {"Telefoon werk", Target::Phone, "work", 0, true},
    {"Telefoon thuis", Target::Phone, "home", 0, false},
    {"Faxnummer", Target::Phone, "other fax", 0, true},
    {"Piepernummer", Target::Phone, "pager", 0, true},
    {"Mobiel nummer", Target::Phone, "mobile", 0, true},
    {"Adres", Target::Address, "home", Street, true},
    {"Adres 2", Target::Address, "home", Street2, true},
    {"Woonplaats", Target::Address, "home", City, true},
    {"Provincie", Target::Address, "home", State, true},
    {"Postcode", Target::Address, "home", PostalCode, true},
    {"Land", Target::Address, "home", Country, true},
    {"Werkadres", Target::Address, "work", Street, true},
    {"Werkadres 2", Target::Address, "work", Street2, true},
    {"Werklocatie", Target::Address, "work", City, true},
    {"Werkprovincie", Target::Address, "work", State, true},
    {"Werkpostcode", Target::Address, "work", PostalCode, true},
    {"Werkland", Target::Address, "work", Country, true},
    {"Werkfunctie", Target::Field, "Job", 0, true},
    {"Afdeling", Target::Field, "Department", 0, false},
    {"Organisatie", Target::Field, "Company", 0, true},
    {"Webpagina 1", Target::Url, "work", 0, true},
    {"Webpagina 2", Target::Url, "home", 0, true},
    {"Geboortejaar", Target::BirthPart, "", 0, true},
    {"Geboortemaand", Target::BirthPart, "", 1, true},
    {"Geboortedag", Target::BirthPart, "", 2, true},
    {"Aantekeningen", Target::Field, "Notes", 0, true},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Thunderbird with Brazilian Portuguese headers.
const NamedColumn kThunderbirdBrazilianPortugueseColumns[] = {
    {"Primeiro nome", Target::Field, "First", 0, false},
    {"Sobrenome", Target::Field, "Last", 0, false},
    {"Nome de exibição", Target::WholeName, "", 0, true},
    {"Apelido", Target::Field, "Nickname", 0, false},
    {"Email principal", Target::Email, "", 0, true},
    {"Email secundário", Target::Email, "", 0, true},
    {"Nome de tela", Target::Im, "aim", 0, true},
    {"Telefone comercial", Target::Phone, "work", 0, false},
    {"Telefone residencial", Target::Phone, "home", 0, false},
    {"Número do fax", Target::Phone, "other fax", 0, true},
    {"Número do pager", Target::Phone, "pager", 0, true},
    {"Número do celular", Target::Phone, "mobile", 0, true},
    {"Endereço", Target::Address, "home", Street, true},
    {"Endereço 2", Target::Address, "home", Street2, true},
    {"Cidade", Target::Address, "home", City, false},
    {"Estado", Target::Address, "home", State, false},
    {"CEP", Target::Address, "home", PostalCode, false},
    {"País", Target::Address, "home", Country, true},
    {"Endereço comercial", Target::Address, "work", Street, true},
    {"Endereço comercial 2", Target::Address, "work", Street2, true},
    {"Cidade de trabalho", Target::Address, "work", City, true},
    {"Estado de trabalho", Target::Address, "work", State, true},
    {"CEP comercial", Target::Address, "work", PostalCode, true},
    {"País de trabalho", Target::Address, "work", Country, true},
    {"Cargo", Target::Field, "Job", 0, false},
    {"Setor", Target::Field, "Department", 0, true},
    {"Organização", Target::Field, "Company", 0, false},
    {"Página web 1", Target::Url, "work", 0, false},
    {"Página web 2", Target::Url, "home", 0, false},
    {"Ano de nascimento", Target::BirthPart, "", 0, true},
    {"Mês de nascimento", Target::BirthPart, "", 1, false},
    {"Nascimento", Target::BirthPart, "", 2, true},
    {"Notas", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Thunderbird with European Portuguese headers.
const NamedColumn kThunderbirdEuropeanPortugueseColumns[] = {
    {"Nome", Target::Field, "First", 0, false},
    {"Apelido", Target::Field, "Last", 0, false},
    {"Nome exibido", Target::WholeName, "", 0, true},
    {"Nickname", Target::Field, "Nickname", 0, false},
    {"Email primário", Target::Email, "", 0, true},
    {"E-mail secundário", Target::Email, "", 0, true},
    {"Nome a mostrar", Target::Im, "aim", 0, true},
    {"Telefone profissional", Target::Phone, "work", 0, true},
    {"Telefone de casa", Target::Phone, "home", 0, true},
    {"Número de fax", Target::Phone, "other fax", 0, true},
    {"Número de pager", Target::Phone, "pager", 0, true},
    {"Número de telemóvel", Target::Phone, "mobile", 0, true},
    {"Endereço pessoal", Target::Address, "home", Street, true},
    {"Endereço pessoal 2", Target::Address, "home", Street2, true},
    {"Naturalidade", Target::Address, "home", City, true},
    {"Distrito", Target::Address, "home", State, true},
    {"Código postal", Target::Address, "home", PostalCode, false},
    {"Nacionalidade", Target::Address, "home", Country, true},
    {"Endereço profissional", Target::Address, "work", Street, true},
    {"Endereço profissional 2", Target::Address, "work", Street2, true},
    {"Local de trabalho", Target::Address, "work", City, true},
    {"Distrito do local de trabalho", Target::Address, "work", State, true},
    {"Código postal do local de trabalho", Target::Address, "work", PostalCode, true},
    {"País do local de trabalho", Target::Address, "work", Country, true},
    {"Profissão", Target::Field, "Job", 0, true},
    {"Departamento", Target::Field, "Department", 0, false},
    {"Organização", Target::Field, "Company", 0, false},
    {"Página web 1", Target::Url, "work", 0, false},
    {"Página web 2", Target::Url, "home", 0, false},
    {"Ano de nascimento", Target::BirthPart, "", 0, true},
    {"Mês de nascimento", Target::BirthPart, "", 1, false},
    {"Dia de nascimento", Target::BirthPart, "", 2, true},
    {"Notas", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Google Contacts, both layouts; the numbered groups ("E-mail 1 - Value") are read by pattern.
const NamedColumn kGoogleColumns[] = {
    {"Name", Target::WholeName, "", 0, false},
    {"Given Name", Target::Field, "First", 0, true},
    {"Additional Name", Target::Field, "Middle", 0, true},
    {"Family Name", Target::Field, "Last", 0, true},
    {"Given Name Yomi", Target::Field, "FirstNameYomi", 0, false},
    {"Family Name Yomi", Target::Field, "LastNameYomi", 0, false},
    {"First Name", Target::Field, "First", 0, false},
    {"Middle Name", Target::Field, "Middle", 0, false},
    {"Last Name", Target::Field, "Last", 0, false},
    {"Phonetic First Name", Target::Field, "FirstNameYomi", 0, true},
    {"Phonetic Last Name", Target::Field, "LastNameYomi", 0, true},
    {"Name Prefix", Target::Field, "Prefix", 0, false},
    {"Name Suffix", Target::Field, "Suffix", 0, false},
    {"Nickname", Target::Field, "Nickname", 0, false},
    {"Organization Name", Target::Field, "Company", 0, true},
    {"Organization Title", Target::Field, "Job", 0, false},
    {"Organization Department", Target::Field, "Department", 0, false},
    {"Birthday", Target::Birthday, "", 0, false},
    {"Notes", Target::Field, "Notes", 0, false},
    {"Group Membership", Target::Groups, "", 0, true},
    {"Labels", Target::Groups, "", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// Any other header: column names that say plainly what they hold.
const NamedColumn kPlainColumns[] = {
    {"Name", Target::WholeName, "", 0, false},
    {"Full Name", Target::WholeName, "", 0, false},
    {"Display Name", Target::WholeName, "", 0, false},
    {"Contact Name", Target::WholeName, "", 0, false},
    {"First Name", Target::Field, "First", 0, false},
    {"Firstname", Target::Field, "First", 0, false},
    {"Given Name", Target::Field, "First", 0, false},
    {"Last Name", Target::Field, "Last", 0, false},
    {"Lastname", Target::Field, "Last", 0, false},
    {"Surname", Target::Field, "Last", 0, false},
    {"Family Name", Target::Field, "Last", 0, false},
    {"Nickname", Target::Field, "Nickname", 0, false},
    {"Email", Target::Email, "", 0, false},
    {"E-mail", Target::Email, "", 0, false},
    {"Email Address", Target::Email, "", 0, false},
    {"E-mail Address", Target::Email, "", 0, false},
    {"Mail", Target::Email, "", 0, false},
    {"Phone", Target::Phone, "", 0, false},
    {"Phone Number", Target::Phone, "", 0, false},
    {"Telephone", Target::Phone, "", 0, false},
    {"Tel", Target::Phone, "", 0, false},
    {"Mobile", Target::Phone, "mobile", 0, false},
    {"Cell", Target::Phone, "mobile", 0, false},
    {"Mobile Phone", Target::Phone, "mobile", 0, false},
    {"Home Phone", Target::Phone, "home", 0, false},
    {"Work Phone", Target::Phone, "work", 0, false},
    {"Fax", Target::Phone, "other fax", 0, false},
    {"Company", Target::Field, "Company", 0, false},
    {"Organization", Target::Field, "Company", 0, false},
    {"Organisation", Target::Field, "Company", 0, false},
    {"Job Title", Target::Field, "Job", 0, false},
    {"Title", Target::Field, "Job", 0, false},
    {"Department", Target::Field, "Department", 0, false},
    {"Street", Target::Address, "", Street, false},
    {"Address", Target::Address, "", Street, false},
    {"City", Target::Address, "", City, false},
    {"State", Target::Address, "", State, false},
    {"Zip", Target::Address, "", PostalCode, false},
    {"Postal Code", Target::Address, "", PostalCode, false},
    {"Country", Target::Address, "", Country, false},
    {"Website", Target::Url, "", 0, false},
    {"Web Page", Target::Url, "", 0, false},
    {"URL", Target::Url, "", 0, false},
    {"Birthday", Target::Birthday, "", 0, false},
    {"Notes", Target::Field, "Notes", 0, false},
    {"Note", Target::Field, "Notes", 0, false},
    {nullptr, Target::Ignore, nullptr, 0, false}
};

// "5/14/1980" is 14 May here. English Outlook headers turn up in some localized exports too, so
// this layout can be a candidate for such a file; the localized layout then wins by knowing more
// of its columns.
const CsvNamedLayout kOutlook{kOutlookColumns, CsvNamedColumns::DayOrder::MonthFirst};
// The day order has no effect for this layout: its table has no whole date, and the birthday
// arrives as three number columns that readRow puts together. The same holds for the localized
// Thunderbird layouts below.
const CsvNamedLayout kThunderbird{kThunderbirdColumns, CsvNamedColumns::DayOrder::MonthFirst};
// "Vorname", "Nachname" and "E-Mail-Adresse" are markers here but not in the Outlook table with
// German headers. A file with just those columns is therefore read by this layout, while one
// column such as "Telefon privat" is enough to bring the Outlook layout in as well.
const CsvNamedLayout kLiveMailGerman{kLiveMailGermanColumns, CsvNamedColumns::DayOrder::DayFirst};
// Shares many headers with the French Outlook table, "Rue (domicile)" and "Nom" among them.
// "Prénom" and "Adresse de messagerie" are markers here and ordinary columns there, so a French
// Outlook file makes both layouts candidates and the count of known columns settles it.
const CsvNamedLayout kLiveMailFrench{kLiveMailFrenchColumns, CsvNamedColumns::DayOrder::DayFirst};
// The localized layouts write dates as their languages do, the day first.
constexpr CsvNamedColumns::DayOrder kDayFirst = CsvNamedColumns::DayOrder::DayFirst;
// "Geburtstag" is a whole date in this layout, but only the day number in Thunderbird's German
// one. The choice of layout thus changes what a cell means, not just which columns are found.
// Dates such as "14.5.1980" are read day first whatever order is given here.
const CsvNamedLayout kOutlookGerman{kOutlookGermanColumns, kDayFirst};
// The table names "Titre" twice, first as the prefix and then as the job title. columnsOf hands
// them out in that order, so swapping the two entries would swap the fields of each imported
// contact.
const CsvNamedLayout kOutlookFrench{kOutlookFrenchColumns, kDayFirst};
// The table mixes Spanish and English names. Several English ones, such as "Home Street 2", are
// markers in kOutlook but not here, so a file of this kind may show markers of both layouts; its
// Spanish columns are known to this one alone of the two and tip the count.
const CsvNamedLayout kOutlookSpanish{kOutlookSpanishColumns, kDayFirst};
// "Nome", "Cognome" and "Reparto" also stand in the Italian Thunderbird table and are markers in
// neither, so they cannot decide between the two. Names like "Via (ab.)" or "Cellulare" do that.
const CsvNamedLayout kOutlookItalian{kOutlookItalianColumns, kDayFirst};
// "Telefoon thuis" is known to both Dutch layouts and is therefore no marker in either. Dates
// written like "14-5-1980" are read day first by dateOf because of their dashes, so the order
// given here matters for slashes only.
const CsvNamedLayout kOutlookDutch{kOutlookDutchColumns, kDayFirst};
// Plain "Cidade" and "CEP" belong to the other address in this layout, and "Estado" to the home
// address. The Brazilian Thunderbird table assigns all three to the home address, so a wrong
// choice between the two would mix up addresses without any error.
const CsvNamedLayout kOutlookBrazilianPortuguese{kOutlookBrazilianPortugueseColumns, kDayFirst};
// "Apelido" is the family name in this table, while the Brazilian Thunderbird table reads it as
// the nickname. It is a marker in none of the tables that use it.
const CsvNamedLayout kOutlookEuropeanPortuguese{kOutlookEuropeanPortugueseColumns, kDayFirst};
// "Geburtstag" fills only the day here and needs "Geburtsjahr" and "Geburtsmonat" beside it. Those
// two are markers, "Geburtstag" is not, since other German layouts use it for a whole date.
const CsvNamedLayout kThunderbirdGerman{kThunderbirdGermanColumns, kDayFirst};
// "Ville", "Pays/État" and "Code postal" each stand twice in the table, for home and then for
// work. The entries have to keep the order of the file's columns: the first "Ville" becomes the
// home city and the second the work city.
const CsvNamedLayout kThunderbirdFrench{kThunderbirdFrenchColumns, kDayFirst};
// "Código postal" is the home postal code here and also in the European Portuguese Thunderbird
// table, so neither marks it. "Apodo" or "Buscapersonas" show which of them the file fits.
const CsvNamedLayout kThunderbirdSpanish{kThunderbirdSpanishColumns, kDayFirst};
// Told apart from the Italian Outlook layout by its display name, e-mail and address headers; the
// shared given and family name columns are left unmarked in both tables.
const CsvNamedLayout kThunderbirdItalian{kThunderbirdItalianColumns, kDayFirst};
// Short names such as "Adres", "Land" and "Postcode" are markers here, so any one of them in a
// header makes this layout a candidate. "Voornaam", "Achternaam" and "Afdeling" are shared with
// Dutch Outlook and do not.
const CsvNamedLayout kThunderbirdDutch{kThunderbirdDutchColumns, kDayFirst};
// "Nascimento" holds the day of birth alone, next to columns for the year and the month. "Telefone
// comercial" and "Telefone residencial" are shared with Brazilian Outlook and mark neither layout.
const CsvNamedLayout kThunderbirdBrazilianPortuguese{kThunderbirdBrazilianPortugueseColumns, kDayFirst};
// "Apelido" is the family name here and "Nickname" stays English, the reverse of what a reader of
// the Brazilian table would expect. "Mês de nascimento" is common to both Portuguese Thunderbird
// tables and so marks neither.
const CsvNamedLayout kThunderbirdEuropeanPortuguese{kThunderbirdEuropeanPortugueseColumns, kDayFirst};
// Not among kMarkedLayouts, because chooseLayout asks isGoogleHeader before it looks at that list.
// It is also the one layout for which plan tries the numbered header pattern, recognized by the
// address of this object, so the columns of "Phone 1" and its like need no entries in the table.
const CsvNamedLayout kGoogle{kGoogleColumns, CsvNamedColumns::DayOrder::MonthFirst};
// None of its columns is a marker, and it is left out of kMarkedLayouts, so chooseLayout cannot
// pick it; chooseByName is the way in. Its address columns carry an empty place, which readRow
// treats as one place like any other, so "Street" and "City" still end up in the same address.
const CsvNamedLayout kPlain{kPlainColumns, CsvNamedColumns::DayOrder::MonthFirst};

// The layouts a header is matched against, chosen by their markers; of those that know equally
// many of a header's columns, the one listed first.
const CsvNamedLayout *const kMarkedLayouts[] = {
    &kOutlook, &kThunderbird, &kLiveMailGerman, &kLiveMailFrench,
    &kOutlookGerman, &kOutlookFrench, &kOutlookSpanish, &kOutlookItalian, &kOutlookDutch,
    &kOutlookBrazilianPortuguese, &kOutlookEuropeanPortuguese,
    &kThunderbirdGerman, &kThunderbirdFrench, &kThunderbirdSpanish, &kThunderbirdItalian,
    &kThunderbirdDutch, &kThunderbirdBrazilianPortuguese, &kThunderbirdEuropeanPortuguese,
};

// Google's multi-valued cells: "a@x ::: b@x".
const QString kValueSeparator = QStringLiteral(" ::: ");

// "Phone 1 - Value", "E-mail 2 - Type", "Address 1 - Postal Code".
const QRegularExpression &numberedHeader()
{
    // The first capture is greedy but has to leave a space, digits and " - " behind it, so a kind
    // may contain spaces itself. "Address 1 - Postal Code" gives "Address", "1" and "Postal Code".
    // Being static, the pattern is built once and shared by later calls.
    static const QRegularExpression pattern(QStringLiteral("^(.+) (\\d+) - (.+)$"));
    return pattern;
}

using ColumnIndex = QHash<QString, QVector<const NamedColumn *>>;

// Gives the layout's lookup table from folded header to columns, building it on the first call.
// The reference points into the layout itself, so it stays good for as long as the layout exists.
// Callers must not expect one column per name: each entry is a list, kept in table order.
const ColumnIndex &columnIndex(const CsvNamedLayout &layout)
{
    // Made once a layout, and only for layouts a header is matched against.
    std::call_once(layout.indexed, [&layout] {
        // Stops at the null header that ends the table. Appending keeps columns of the same name
        // in table order, and columnsOf relies on that when it counts occurrences. The key is
        // folded in the same way as the file's headers are, otherwise lookups would miss.
        for (const NamedColumn *column = layout.columns; column->header; ++column)
            layout.index[QString::fromUtf8(column->header).toCaseFolded()] << column;
    });
    // Once call_once has returned, the map is complete and is not changed again, so it can be read
    // without a lock. If two threads ask for the same layout at first, one builds the map and the
    // other waits for it.
    return layout.index;
}

// The layout's column for each header, null for one it does not know. The n-th column under a
// name the layout uses more than once is its n-th column of that name; later ones its first.
QVector<const NamedColumn *> columnsOf(const QStringList &headers, const CsvNamedLayout &layout)
{
    // Matches headers exactly apart from outer spaces and case; there is no partial matching, so
    // "Home Street 2" never falls back to "Home Street". The result has the same length as the
    // headers, which lets plan use one index for both.
    const ColumnIndex &index = columnIndex(layout);
    QVector<const NamedColumn *> columns;
    columns.reserve(headers.size());
    // How often each known name has appeared so far in this header. It is local to the call, so
    // each header starts counting afresh.
    QHash<QString, int> seen;
    for (const QString &header : headers) {
        // The same folding as in columnIndex, with outer spaces removed first, since a file may
        // pad its header cells.
        const QString key = header.trimmed().toCaseFolded();
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            // A null keeps the place of the unknown header. Leaving it out would shift each later
            // column by one and put cells into the wrong fields.
            columns << nullptr;
            continue;
        }
        // The first lookup creates the counter at 0, and the increment comes after reading it. Two
        // "Ville" columns in a French Thunderbird file therefore get 0 and 1, the home city and
        // the work city.
        const int occurrence = seen[key]++;
        // The list holds at least one column, because columnIndex creates an entry only to append
        // to it, so first() is valid. With one table entry and two equal headers, occurrence 1 is
        // out of range and the second header gets that same column again.
        columns << found->value(occurrence, found->first());
    }
    return columns;
}

// Counts the headers that are markers of the layout. The callers only ask whether the count is
// zero, so a repeated marker makes no difference to them; how well a layout fits is measured by
// knownIn instead.
int markersIn(const QStringList &headers, const CsvNamedLayout &layout)
{
    int markers = 0;
    for (const NamedColumn *column : columnsOf(headers, layout))
        markers += column && column->marker;
    return markers;
}

// Measures how well a layout fits, as the number of headers it recognizes. Columns with the target
// Ignore count too, since recognizing "E-mail Type" is evidence for a layout even though nothing
// is imported from it. Unknown headers do not lower the figure.
int knownIn(const QStringList &headers, const CsvNamedLayout &layout)
{
    int known = 0;
    for (const NamedColumn *column : columnsOf(headers, layout))
        known += column != nullptr;
    return known;
}

// Reads a date cell and returns an invalid QDate for text it cannot read, which the callers take
// as no date. It tries year-first text with dashes, then three parts split by a dash, dot or
// slash, then eight digits in a row. The order argument matters for slashes alone. No attempt is
// made to swap day and month when they do not fit: "14/5/1980" read month first has month 14 and
// comes out invalid.
QDate dateOf(const QString &cell, CsvNamedColumns::DayOrder order)
{
    // Works on a copy, as the steps below rewrite the text until it fits one of the forms. Their
    // order matters: the missing year is filled in first, so that the dash test further down sees
    // a year of four digits.
    QString text = cell.trimmed();
    // A birthday without a year gets the year the phone keeps for none.
    if (text.startsWith(QLatin1String("--")))
        text.replace(0, 2, QStringLiteral("1604-"));
    // Handles the compact form without a year: "--0514" has just become "1604-0514", nine
    // characters long, and a dash put in at position 7 makes it "1604-05-14". The longer "--05-14"
    // gives ten characters and is already in shape.
    if (text.size() == 9 && text.startsWith(QLatin1String("1604-")))
        text.insert(7, QLatin1Char('-'));
    // Drops a time of day, so "1980-05-14T00:00:00" is read as "1980-05-14". Without this the
    // format used below would reject the whole text.
    const int time = text.indexOf(QLatin1Char('T'));
    if (time > 0)
        text.truncate(time);
    // The position of the first dash tells the forms apart. At 4 it follows a year, as in
    // "1980-05-14", and the pattern accepts months and days with or without a leading zero. At 1
    // or 2 it follows a day, as in "14-5-1980".
    const int dash = text.indexOf(QLatin1Char('-'));
    if (dash == 4)
        return QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    // Dutch Outlook writes "14-5-1980", German "14.5.1980": the day first.
    const QChar separator = dash > 0 ? QLatin1Char('-')
        : text.contains(QLatin1Char('.')) ? QLatin1Char('.')
                                          : QLatin1Char('/');
    // "14.5.1980" gives three parts. Text without the separator stays in one piece, so "19800514"
    // arrives at the next test as a single part and is read as eight digits there.
    const QStringList parts = text.split(separator);
    if (parts.size() != 3)
        return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    // toInt gives 0 for text that is no number, which the next test then refuses along with years
    // below 100.
    const int year = parts.at(2).toInt();
    // The year must be exactly four characters long, so "5/14/80" is turned down rather than
    // assigned to a guessed century.
    if (year < 100 || parts.at(2).size() != 4)
        return QDate(); // Outlook writes "0/0/00" (Dutch "0-0-00") for no date
    // Dashes and dots mean day first even in a month-first layout; only a slash leaves the
    // question to the layout. So "4.5.1980" is 4 May everywhere, while "4/5/1980" is 5 April in
    // kOutlook and 4 May in kOutlookFrench.
    const bool dayFirst =
        separator != QLatin1Char('/') || order == CsvNamedColumns::DayOrder::DayFirst;
    // The first two parts in file order, not yet known as day or month. Anything that is no number
    // becomes 0, which QDate does not accept as a day or month, so the result is invalid.
    const int a = parts.at(0).toInt();
    const int b = parts.at(1).toInt();
    // For "5/14/1980" read month first, a is 5 and b is 14, giving QDate(1980, 5, 14). For
    // "14/5/1980" read day first they are 14 and 5, and the arguments are exchanged to give the
    // same date.
    return dayFirst ? QDate(year, b, a) : QDate(year, a, b);
}

// Creates a labelled property holding one text value and appends it to the contact's list for its
// category. The value is stored as passed, so callers trim it beforehand: readRow does so itself,
// and addGroup passes pieces already trimmed by values. An empty value is not filtered out here
// either.
IosContactSimpleProperty *addSimple(IosContact &contact,
                                    IosContactProperty::ContactPropertyCategory category,
                                    const QString &label, const QString &value)
{
    auto *property = new IosContactSimpleProperty(category);
    // The label goes in as a list with one entry, even when it is empty, as it is for the e-mail
    // columns of the fixed tables.
    ContactLabelWords::apply(*property, QStringList{label});
    property->value = value;
    // The category given to the constructor and the list chosen here have to agree, which is why
    // both come from the same argument.
    switch (category) {
    case IosContactProperty::CategoryPhone:
        contact.phones.append(property);
        break;
    case IosContactProperty::CategoryEmail:
        contact.emails.append(property);
        break;
    case IosContactProperty::CategoryUrl:
        contact.urls.append(property);
        break;
    // Meant for CategoryRelatedName, but any category without a case of its own also lands among
    // the related names. A caller with a new category has to add a case above.
    default:
        contact.relatedNames.append(property);
        break;
    }
    // The contact already holds this pointer, so a caller may change the property through it but
    // must not delete it.
    return property;
}

// Adds a labelled date, or nothing at all when the cell cannot be read. It serves anniversaries, a
// second birthday column and Google's events, so the day order is passed on from the layout to
// dateOf.
void addDate(IosContact &contact, const QString &label, const QString &cell,
             CsvNamedColumns::DayOrder order)
{
    const QDateTime date = ContactDates::startOfDay(dateOf(cell, order));
    // Tested before the record is allocated, so an unreadable cell leaves neither an empty entry
    // in the contact nor an object without an owner. It counts on startOfDay giving an invalid
    // result for an invalid date.
    if (!date.isValid())
        return;
    auto *record = new IosContactDate();
    ContactLabelWords::apply(*record, QStringList{label});
    record->date = date;
    contact.dates.append(record);
}

// Adds one messaging account. The label is empty for the fixed tables, where only the service is
// known, and the type of the entry for a Google group. The user name is expected to be trimmed
// already.
void addIm(IosContact &contact, const QString &label, const QString &service, const QString &user)
{
    auto *account = new IosContactIM();
    // Labels the account itself; the service is a separate field, so "aim" is not passed here as a
    // label.
    ContactLabelWords::apply(*account, QStringList{label});
    // "Google Talk" as the record spells services: "googletalk".
    account->service = service.toLower().remove(QLatin1Char(' '));
    account->userName = user;
    contact.ims.append(account);
}

// Puts the contact into the groups that its cell names, as far as they exist in the given map from
// name to id. Names that are not in the map are passed over and no group is created. The lookup is
// exact, so "friends" does not find "Friends".
void addGroups(IosContact &contact, const QString &cell, const QMap<QString, qint64> &groups)
{
    QString text = cell;
    // Brings both ways of writing a list to one separator: "* myContacts ::: Friends" becomes "*
    // myContacts;Friends", while a semicolon list such as "Friends;Work" is left as it is.
    text.replace(kValueSeparator, QStringLiteral(";"));
    for (QString name : text.split(QLatin1Char(';'))) {
        // Trimming comes before the star test, because a piece after a semicolon often begins with
        // a space, which would hide the star.
        name = name.trimmed();
        // Google puts a star before the names of its own system groups. It is removed with the
        // space after it, so "* myContacts" is looked up as "myContacts".
        if (name.startsWith(QLatin1Char('*')))
            name = name.mid(1).trimmed();
        // value() gives 0 for a name that is not in the map, so 0 stands for no group and must not
        // be used as a real id.
        const qint64 id = groups.value(name);
        if (id != 0)
            contact.groupIds.insert(id);
    }
}

// Splits a cell into its trimmed values and drops blank ones: "a@x ::: b@x" gives "a@x" and "b@x",
// and a cell without the separator gives one value. A blank cell gives an empty list, so the loop
// in addGroup has nothing to do.
QStringList values(const QString &cell)
{
    QStringList list;
    for (const QString &value : cell.split(kValueSeparator)) {
        if (!value.trimmed().isEmpty())
            list << value.trimmed();
    }
    return list;
}

// What one numbered group of a row holds, gathered from its columns.
struct GroupCells {
    // The group's name without its number, in the spelling of the header: "Phone" for "Phone 1".
    // addGroup compares it in lower case.
    QString kind;
    // The raw cell of "Type" or "Label", which may hold several types that addGroup pairs with the
    // values by position.
    QString type;
    // The raw cell, still with its separators, so one group such as "Phone 1" can give several
    // properties.
    QString value;
    // Used by messaging groups only. It is not split, so the accounts of one group share the
    // service.
    QString service;
    // Filled for address groups and indexed by AddressPart. Parts without a cell remain empty
    // strings.
    QString parts[PartCount];
    // Filled for organization groups, which have no single value but one column for each of these.
    QString name, title, department;
};

// Translates the tail of a Google address header into a part. A tail that is not listed, such as
// "PO Box", sets known to false, and the returned part then means nothing. Nothing maps to
// Street3, so an address from a Google group has at most two street lines.
AddressPart addressPart(const QString &sub, bool &known)
{
    known = true;
    const QString s = sub.toLower();
    if (s == QLatin1String("street"))
        return Street;
    // Google's extended address becomes the second street line, which streetOf puts under the
    // street.
    if (s == QLatin1String("extended address"))
        return Street2;
    if (s == QLatin1String("city"))
        return City;
    if (s == QLatin1String("region"))
        return State;
    if (s == QLatin1String("postal code"))
        return PostalCode;
    if (s == QLatin1String("country"))
        return Country;
    if (s == QLatin1String("formatted"))
        return Formatted;
    // Street is returned here only because some value has to be. A caller that skipped the flag
    // would overwrite the real street with the unknown cell.
    known = false;
    return Street;
}

// Stores one cell of a numbered group by the tail of its header, without regard to case. The kind
// of group is not looked at, so any tail is accepted for any kind and addGroup later takes just
// the fields that suit it. readRow passes on non-blank cells only, so an empty column cannot erase
// a value stored before.
void fillGroup(GroupCells &group, const QString &sub, const QString &cell)
{
    const QString s = sub.toLower();
    // Google's two layouts differ here: one writes "Phone 1 - Type", the other "Phone 1 - Label".
    // Both feed the same field, so addGroup need not know which layout the file has.
    if (s == QLatin1String("type") || s == QLatin1String("label"))
        group.type = cell;
    else if (s == QLatin1String("value"))
        group.value = cell;
    else if (s == QLatin1String("service"))
        group.service = cell;
    else if (s == QLatin1String("name"))
        group.name = cell;
    else if (s == QLatin1String("title"))
        group.title = cell;
    else if (s == QLatin1String("department"))
        group.department = cell;
    else {
        // What is left can be a part of an address. Tails that are not known there either are
        // dropped without notice, which lets files with further columns still be read.
        bool known = false;
        const AddressPart part = addressPart(sub, known);
        if (known)
            group.parts[part] = cell;
    }
}

// Joins the street lines that hold text, one per line: "1 Main St" and "Flat 2" become two lines.
// A blank line is left out instead of joined, so a second line without a first does not start with
// a line break. The argument must point to a whole array of PartCount strings.
QString streetOf(const QString *parts)
{
    QStringList lines;
    for (int part : {Street, Street2, Street3}) {
        if (!parts[part].trimmed().isEmpty())
            lines << parts[part].trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}

// Builds one address out of the gathered parts, given as an array of PartCount strings. It is
// shared by the fixed address columns, where the label is the place such as "home", and by
// Google's address groups, where it is the group's type.
void addAddress(IosContact &contact, const QString &label, const QString *parts)
{
    // An address group may have a type and no parts, or only tails that fillGroup dropped. This
    // test keeps such a group from adding an empty address that has a label and nothing else.
    bool any = false;
    for (int part = 0; part < PartCount; ++part)
        any = any || !parts[part].trimmed().isEmpty();
    if (!any)
        return;
    auto *address = new IosContactAddress();
    ContactLabelWords::apply(*address, QStringList{label});
    // The order matters, because the fallback below looks at the street just built. That fallback
    // tests street, city and postal code, but not state or country: a formatted address with only
    // a country beside it becomes the street, while one with a city beside it is left out.
    address->street = streetOf(parts);
    // A formatted address stands in only for an address given in no parts.
    if (address->street.isEmpty() && parts[City].isEmpty() && parts[PostalCode].isEmpty())
        address->street = parts[Formatted].trimmed();
    // Trimmed here, since the parts were stored as they stood in the file.
    address->city = parts[City].trimmed();
    address->state = parts[State].trimmed();
    address->postalCode = parts[PostalCode].trimmed();
    address->country = parts[Country].trimmed();
    contact.addresses.append(address);
}

// The types of a Google group, paired with its values: "* Home ::: Work".
QString typeAt(const QStringList &types, int i)
{
    // A group without any type still has its values added, with an empty label.
    if (types.isEmpty())
        return QString();
    // With the types "* Home" and "Work" and three values, the values get "* Home", "Work" and, as
    // there is no third type, "* Home" again. A single type therefore applies to each value of the
    // group.
    return types.value(i, types.first());
}

// Turns a finished group into entries of the contact according to its kind. Addresses and
// organizations take their data from several fields and return early; the other kinds give one
// entry for each value. It must run after the whole row has been walked, since a type can stand in
// a later column than its value.
void addGroup(IosContact &contact, const GroupCells &group, CsvNamedColumns::DayOrder order,
              bool firstOrganisation)
{
    const QString kind = group.kind.toLower();
    // Split with the same separator as the values, so that equal positions belong together.
    const QStringList types = values(group.type);
    const QStringList list = values(group.value);
    if (kind == QLatin1String("address")) {
        // One group makes one address, so only the first type is used, and the group's value plays
        // no part.
        addAddress(contact, typeAt(types, 0), group.parts);
        return;
    }
    if (kind == QLatin1String("organization")) {
        // A contact has a single company, job title and department. Taking the three together from
        // the first organization keeps the title of one employer from ending up beside the name of
        // another.
        if (firstOrganisation) {
            contact.company = group.name;
            contact.jobTitle = group.title;
            contact.department = group.department;
        }
        // Returns for later organizations too, which are thus left out instead of being treated as
        // lists of values.
        return;
    }
    // One index serves both lists: "Home ::: Work" as type and "a@x ::: b@x" as value give a@x the
    // label Home and b@x the label Work. A kind without a branch below, such as "Custom Field",
    // adds nothing.
    for (int i = 0; i < list.size(); ++i) {
        const QString type = typeAt(types, i);
        if (kind == QLatin1String("e-mail"))
            addSimple(contact, IosContactProperty::CategoryEmail, type, list.at(i));
        else if (kind == QLatin1String("phone"))
            addSimple(contact, IosContactProperty::CategoryPhone, type, list.at(i));
        else if (kind == QLatin1String("website"))
            addSimple(contact, IosContactProperty::CategoryUrl, type, list.at(i));
        else if (kind == QLatin1String("relation"))
            addSimple(contact, IosContactProperty::CategoryRelatedName, type, list.at(i));
        else if (kind == QLatin1String("event"))
            addDate(contact, type, list.at(i), order);
        else if (kind == QLatin1String("im"))
            addIm(contact, type, group.service, list.at(i));
    }
}

} // namespace

// Recognizes both Google layouts. A marker such as "Given Name" is enough by itself. The other
// layout uses names like "First Name" that Outlook has as well, so there the numbered headers have
// to tell, by their ending " - Label". That ending is compared with case, unlike the markers.
bool CsvNamedColumns::isGoogleHeader(const QStringList &headers)
{
    if (markersIn(headers, kGoogle) > 0)
        return true;
    for (const QString &header : headers) {
        // Trimmed first, because a space after the text would defeat the comparison with the end
        // of the header.
        if (header.trimmed().endsWith(QLatin1String(" - Label")))
            return true;
    }
    return false;
}

// Fixes what readRow will do with each column, replacing whatever was planned before. It returns
// false when no header leads to anything that can be imported; the old plan is gone in that case
// too, and rows read with the new one give null.
bool CsvNamedColumns::plan(const QStringList &headers, const CsvNamedLayout &layout)
{
    // The entries must match the headers of the current file one for one, so those of an earlier
    // file have to go first.
    m_columns.clear();
    m_dayOrder = layout.dayOrder;
    bool any = false;
    const QVector<const NamedColumn *> knownColumns = columnsOf(headers, layout);
    for (int i = 0; i < headers.size(); ++i) {
        const QString header = headers.at(i).trimmed();
        // Starts as Ignore and is appended in that state if nothing below recognizes the header.
        // The entry is needed all the same, so that cell i still meets column i in readRow.
        Column column{Target::Ignore, QString(), 0, QString()};
        // A name in the table comes before the numbered pattern, which is tried for headers the
        // table does not have.
        if (const NamedColumn *known = knownColumns.at(i)) {
            column.target = known->target;
            column.word = QString::fromUtf8(known->word);
            column.part = known->part;
        } else if (&layout == &kGoogle) {
            const QRegularExpressionMatch match = numberedHeader().match(header);
            if (match.hasMatch()) {
                column.target = Target::Numbered;
                // "E-mail 2 - Value" gives the group "E-mail 2" and the word "Value". The number
                // stays in the group's name because it is what keeps "E-mail 1" and "E-mail 2"
                // apart when readRow gathers the cells.
                column.group = match.captured(1) + QLatin1Char(' ') + match.captured(2);
                column.word = match.captured(3);
            }
        }
        // Columns that are recognized but ignored do not count, so a header with nothing but
        // "E-mail Type" is not taken as one worth importing.
        any = any || column.target != Target::Ignore;
        m_columns.append(column);
    }
    return any;
}

// Picks the layout of a known program and plans the columns by it. A layout needs at least one
// marker in the header to be considered; among those, the highest number of known columns wins. It
// returns false when no layout qualifies, and in that case plan is not called, so a plan from an
// earlier call stays in place.
bool CsvNamedColumns::chooseLayout(const QStringList &headers)
{
    // Asked first, since Google's files share plain names such as "First Name" and "Notes" with
    // the layouts in the list, whereas their numbered headers can be read through kGoogle only.
    if (isGoogleHeader(headers))
        return plan(headers, kGoogle);
    // The layout whose own columns the header shows, the one that knows most columns first.
    const CsvNamedLayout *best = nullptr;
    int bestKnown = 0;
    for (const CsvNamedLayout *layout : kMarkedLayouts) {
        // Without this test a simple file with "First Name", "Last Name" and "Notes" would be
        // taken for an Outlook export, because that table knows all three.
        if (markersIn(headers, *layout) == 0)
            continue;
        // For "Vorname", "Nachname", "E-Mail-Adresse" and "Telefon privat", the Live Mail layout
        // knows three columns and the Outlook layout with German headers knows four. The latter is
        // chosen although it stands later in the list.
        const int known = knownIn(headers, *layout);
        // Strictly greater, so on a tie the earlier layout stays. Changing it to "at least" would
        // turn the priority of kMarkedLayouts round. A layout with a marker knows at least one
        // column, so the first candidate beats the initial 0.
        if (known > bestKnown) {
            best = layout;
            bestKnown = known;
        }
    }
    // A null best ends the expression before plan can use it. plan may still say false, when the
    // columns that were recognized are all ones to ignore.
    return best && plan(headers, *best);
}

// Reads by common column names without asking for a marker, so it accepts almost any header with a
// "Name" or "Email" in it. Called before chooseLayout, it would also accept many exports of known
// programs and lose the columns that only their own tables have.
bool CsvNamedColumns::chooseByName(const QStringList &headers)
{
    return plan(headers, kPlain);
}

// Builds a contact from one row by the current plan and hands it to the caller, who owns it. The
// result is null when no planned column has text, as in an empty row or before a layout was
// chosen. The plan is only read, so one plan serves all rows of a file. hostGroups maps group
// names to the ids that addGroups may assign.
IosContact *CsvNamedColumns::readRow(const QStringList &cells, const QMap<QString, qint64> &hostGroups) const
{
    // Held by a unique_ptr while it is being filled, so the early return for an empty row frees
    // it.
    std::unique_ptr<IosContact> contact(new IosContact());
    bool any = false;
    // Kept aside until the end, because the columns for given and family name may stand after the
    // one with the whole name.
    QString wholeName;
    // Year, month and day, indexed by the part of the column. 0 means missing, which is no valid
    // value for any of them.
    int birth[3] = {0, 0, 0};
    // Addresses and numbered groups in the order their first column stands.
    QStringList placeOrder;
    // Runs parallel to placeOrder: the name at one index belongs to the parts at the same index,
    // so both must grow together. The same goes for groupOrder and groups.
    QVector<QVector<QString>> placeParts;
    QStringList groupOrder;
    QVector<GroupCells> groups;
    // Rows may be shorter or longer than the header. Missing cells count as blank, and cells
    // beyond the last header are left out, as there is no column to say what they mean.
    const int count = qMin(cells.size(), m_columns.size());
    for (int i = 0; i < count; ++i) {
        const Column &column = m_columns.at(i);
        const QString &cell = cells.at(i);
        // Blank cells are skipped here for all targets, so the cases below can count on having
        // some text. This also keeps an empty column from overwriting a value that an earlier
        // column of the same meaning supplied.
        if (column.target == Target::Ignore || cell.trimmed().isEmpty())
            continue;
        // Set before the cell is interpreted. A row whose only text is an unreadable date
        // therefore still yields a contact, just without that date.
        any = true;
        switch (column.target) {
        // Not reached, since ignored columns were skipped above; it keeps the switch complete over
        // the enum.
        case Target::Ignore:
            break;
        case Target::Field:
            // The reader is looked up by the name given in the table. A name without a reader is
            // passed over, so a misspelt word in a table shows up as a missing field and not as an
            // error. The reader gets the cell as a list of one, with its outer spaces still in
            // place.
            if (const FieldReader read = importFromCsv::reader(column.word))
                read(column.word, contact.get(), QStringList{cell}, hostGroups);
            break;
        case Target::WholeName:
            // With several such columns, for instance "Name" and "Display Name" in a plain file,
            // the last one that has text is used.
            wholeName = cell;
            break;
        case Target::Birthday: {
            // A second birthday column (a layout read by position) is a dated entry.
            if (contact->birthday.isValid()) {
                // The first valid birthday stays where it is. If the first column could not be
                // read, the birthday is still invalid here, and this column can supply it instead.
                addDate(*contact, QStringLiteral("birthday"), cell, m_dayOrder);
                break;
            }
            const QDateTime birthday = ContactDates::startOfDay(dateOf(cell, m_dayOrder));
            // An unreadable cell leaves the birthday unset, so a later column still gets its
            // chance.
            if (birthday.isValid())
                contact->birthday = birthday;
            break;
        }
        case Target::BirthPart:
            // Text that is no number gives 0 and so counts as a missing part.
            birth[column.part] = cell.trimmed().toInt();
            break;
        case Target::Anniversary:
            addDate(*contact, QStringLiteral("anniversary"), cell, m_dayOrder);
            break;
        case Target::Phone:
            addSimple(*contact, IosContactProperty::CategoryPhone, column.word, cell.trimmed());
            break;
        case Target::Email:
            addSimple(*contact, IosContactProperty::CategoryEmail, column.word, cell.trimmed());
            break;
        case Target::Url:
            addSimple(*contact, IosContactProperty::CategoryUrl, column.word, cell.trimmed());
            break;
        case Target::Related:
            addSimple(*contact, IosContactProperty::CategoryRelatedName, column.word,
                      cell.trimmed());
            break;
        case Target::Im:
            // The table knows the service but no label, so the label stays empty and the word goes
            // in as the service.
            addIm(*contact, QString(), column.word, cell.trimmed());
            break;
        case Target::Address: {
            // Parts of one address need not stand side by side. "Home Street", "Business City",
            // "Home City" give the places home and work, and the third cell goes back to the first
            // place.
            int at = placeOrder.indexOf(column.word);
            if (at < 0) {
                at = placeOrder.size();
                placeOrder << column.word;
                // Created at its full length, so that any AddressPart can be stored at once and
                // addAddress can read all the parts.
                placeParts.append(QVector<QString>(PartCount));
            }
            // Two columns with the same part, such as "Home Country/Region" and "Home Country",
            // share a slot; the later one with text is kept.
            placeParts[at][column.part] = cell;
            break;
        }
        case Target::Groups:
            addGroups(*contact, cell, hostGroups);
            break;
        case Target::Numbered: {
            // The whole name with its number is the key, so "Phone 1" and "Phone 2" are gathered
            // apart while "Phone 1 - Type" and "Phone 1 - Value" meet.
            int at = groupOrder.indexOf(column.group);
            if (at < 0) {
                at = groupOrder.size();
                groupOrder << column.group;
                groups.append(GroupCells());
                // Takes all but the last word, which the pattern guarantees to be the number:
                // "E-mail 2" gives "E-mail" and "Custom Field 1" gives "Custom Field".
                groups.last().kind = column.group.section(QLatin1Char(' '), 0, -2);
            }
            fillGroup(groups[at], column.word, cell);
            break;
        }
        }
    }
    // No planned column had text, so there is no contact; the one begun above is freed on return.
    if (!any)
        return nullptr;
    // Has to wait until the loop is over, because each address may collect parts up to the last
    // column. They are added in the order in which the places first had text in this row.
    for (int i = 0; i < placeOrder.size(); ++i)
        addAddress(*contact, placeOrder.at(i), placeParts.at(i).constData());
    // Belongs to this row alone, so each contact takes its own first organization.
    bool firstOrganisation = true;
    for (const GroupCells &group : qAsConst(groups)) {
        // Called before the flag is cleared, so the first organization still sees it set. The
        // comparison below ignores case, as addGroup does, and the two have to agree on what
        // counts as an organization.
        addGroup(*contact, group, m_dayOrder, firstOrganisation);
        if (group.kind.compare(QLatin1String("Organization"), Qt::CaseInsensitive) == 0)
            firstOrganisation = false;
    }
    // All three parts are needed: "1980", "5" and "14" give 14 May 1980, while a row without the
    // year gets no birthday from these columns. This waits for the end of the row because the
    // columns may come in any order.
    if (birth[0] > 0 && birth[1] > 0 && birth[2] > 0)
        contact->birthday = ContactDates::startOfDay(QDate(birth[0], birth[1], birth[2]));
    // Comes last, after the columns for given and family name have been read, since the whole name
    // is split only when they brought nothing. Run earlier, it could fill in names for a row that
    // has its own. The text is empty if the row had no such column.
    ContactNames::fillFromWholeName(*contact, wholeName);
    // Gives up ownership, so the contact outlives the unique_ptr and the caller has to delete it
    // or pass it on.
    return contact.release();
}
