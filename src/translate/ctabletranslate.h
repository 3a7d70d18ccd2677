#pragma once

#include "cnotetranslate.h"

// Any other record set as one HTML table: a header row of column names, one row per record;
// deleted records in red with the deleted mark, locked notes as a lock and "Locked".
class CTableTranslate : public CNoteTranslate
{
public:
    explicit CTableTranslate(PRData *data);

    QString tableStyle() const override;
    bool translate(CIDataExporter *target, const QString &title, int itemCount,
                   bool allItems) override;
};
