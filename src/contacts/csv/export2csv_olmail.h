#pragma once

#include "contactcsvwriter.h"

// The contact CSV shaped for Outlook's contact import. List entries are placed by position:
// the first phone always lands in "Home Phone", the third in "Business Phone", whatever their
// labels.
class Export2CSV_OlMail : public CsvLayout<NoPicks>
{
public:
    Export2CSV_OlMail(const QList<const IosContact *> &contacts,
                      const QMap<QString, qint64> &groups);
    ~Export2CSV_OlMail() override;
};
