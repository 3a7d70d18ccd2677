#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <QMap>
class IosContact;
struct CsvNamedLayout;

// Reads the CSV layouts of other address books by what each column's header names: Google
// Contacts (both layouts), Outlook desktop and Outlook.com (and Google's "Outlook CSV"),
// Thunderbird, Windows Live Mail in English, German and French, Outlook desktop and Thunderbird
// in German, French, Spanish, Italian, Dutch and both Portugueses, and, for any other header,
// the columns whose names say what they hold (name, e-mail, phone ...).
class CsvNamedColumns
{
public:
    // Whether the header is Google's: numbered groups like the own layout's, other names.
    static bool isGoogleHeader(const QStringList &headers);
    // Picks the layout the whole header shows; false when it is none of the known producers'.
    bool chooseLayout(const QStringList &headers);
    // Maps the columns whose names are plain words of what they hold; false when none is.
    bool chooseByName(const QStringList &headers);

    // A new contact from one row, or null when the row holds nothing. Cells beyond the header
    // are not read, and missing ones count as empty.
    IosContact *readRow(const QStringList &cells, const QMap<QString, qint64> &groups) const;

    enum class Target;
    enum class DayOrder { MonthFirst, DayFirst };

private:
    struct Column {
        Target target;
        QString word;  // the label word, the address's place, the field reader's name
        int part = 0;  // which part of an address, of a date
        QString group; // "Phone 1" for a numbered group's columns
    };

    // Maps every column the layout knows; false when none of them is in the header.
    bool plan(const QStringList &headers, const CsvNamedLayout &layout);

    QVector<Column> m_columns;
    DayOrder m_dayOrder = DayOrder::MonthFirst;
};
