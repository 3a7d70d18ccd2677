#pragma once

#include "host/datatypes.h"
#include "host/progress.h"

#include <QString>

class CIDataExporter;
class PRData;
class PRWhatsappItem;

// Walks a record set of chats: filters the records, reports progress, and leaves the header,
// the parts before and after the records and each chat to the concrete format.
class PDEXPORT_EXPORT CWhatsappTranslate
{
public:
    explicit CWhatsappTranslate(PRData *data);

    void setProgressCallback(ProgressCallback callback, void *context);
    // The callback's latest report and answer: whether and where the export was stopped.
    const HostProgress &progress() const { return m_progress; }

    bool translate(CIDataExporter *target, const QString &title, int itemCount, bool allItems);

protected:
    virtual bool translateHeader(CIDataExporter *target, const QString &title) = 0;
    virtual bool translateDataBefore(CIDataExporter *target) = 0;
    virtual bool translateDataAfter(CIDataExporter *target) = 0;
    virtual bool translateDataItem(CIDataExporter *target, PRWhatsappItem *item) = 0;

    // Built on the stack by the driver only; never deleted through this class.
    ~CWhatsappTranslate() = default;

    PRData *m_data = nullptr;
    HostProgress m_progress;

private:
    bool reportProgress(int total, int current);
};
