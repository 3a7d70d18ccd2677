#pragma once

#include "cnotetranslate.h"

// The bookmark set as one HTML table: the bookmarks grouped under dark heading rows, ungrouped
// ones first, then the reading list, the other groups by name and the history last.
class CBookmarkTranslate : public CNoteTranslate
{
public:
    explicit CBookmarkTranslate(PRData *data);

    QString tableStyle() const override;
    bool translate(CIDataExporter *target, const QString &title, int itemCount,
                   bool allItems) override;
};
