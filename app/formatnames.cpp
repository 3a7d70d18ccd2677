#include "formatnames.h"

namespace {

struct FormatRow {
    const char *name;
    DATA_FT code;
};

const FormatRow kFormats[] = {
    {"csv", FT_CSV},
    {"vcard", FT_VCARD},
    {"html", FT_HTML},
    {"txt", FT_TXT},
    {"csv-hotmail", FT_CSV_HOTMAIL},
    {"csv-outlook", FT_CSV_OUTLOOK},
    {"csv-aol", FT_CSV_AOL},
    {"vcard-yahoo", FT_VCARD_YAHOO},
    {"vcard-gmail", FT_VCARD_GMAIL},
    {"ics", FT_ICS},
    {nullptr, DATA_FT(0)}
};

} // namespace

bool FormatNames::parse(const QString &text, DATA_FT &format)
{
    for (const FormatRow *row = kFormats; row->name; ++row) {
        if (text.compare(QLatin1String(row->name), Qt::CaseInsensitive) == 0) {
            format = row->code;
            return true;
        }
    }
    // Any number goes to the library unchanged: its own answer is what the user sees.
    bool ok = false;
    const int code = text.toInt(&ok, 10);
    if (!ok)
        return false;
    format = static_cast<DATA_FT>(code);
    return true;
}

QString FormatNames::name(DATA_FT format)
{
    for (const FormatRow *row = kFormats; row->name; ++row) {
        if (row->code == format)
            return QLatin1String(row->name);
    }
    return QString::number(int(format));
}

QString FormatNames::listing()
{
    QStringList parts;
    for (const FormatRow *row = kFormats; row->name; ++row)
        parts << QStringLiteral("%1 %2").arg(QLatin1String(row->name)).arg(int(row->code));
    return parts.join(QStringLiteral(", "));
}
