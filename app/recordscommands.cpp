#include "recordscommands.h"

#include "commandcontext.h"
#include "job/phonedata.h"

#include <QStringList>

#ifdef PDEXPORT_HAVE_RECORD_EXPORT
#include "frame/whatsappdataexporter.h"
#endif

namespace RecordsCommands {

int exportRecords(CommandContext &context)
{
    DATA_FT format;
    PhoneData data;
    if (!context.format(0, format))
        return 2;
    if (!context.isSet(QStringLiteral("--owner")) || !context.isSet(QStringLiteral("--kind")))
        return context.fail(QStringLiteral("records export needs --owner NAME and --kind NAME"));
    if (!context.load(context.argument(1), data))
        return 2;
    const QString setName = context.argument(2);
    PRData *set = data.recordSets.value(setName);
    if (!set) {
        const QStringList names = data.recordSets.keys();
        return context.fail(QStringLiteral("%1: no record set named \"%2\" (the file has: %3)")
                                .arg(context.argument(1), setName,
                                     names.isEmpty() ? QStringLiteral("none")
                                                     : names.join(QStringLiteral(", "))));
    }
    int itemCount = set->count(PRData::AllRecords);
    if (context.isSet(QStringLiteral("--count"))
        && !context.integerOption(QStringLiteral("--count"), 0, itemCount))
        return 2;
    const bool allItems = !context.isSet(QStringLiteral("--marked-only"));

#ifdef PDEXPORT_HAVE_RECORD_EXPORT
    WhatsAppDataExporter exporter;
    exporter.setProgressCallback(CommandContext::progressCallback(), context.progressContext());
    return context.runExport(OutputStage::Folder, context.argument(3), QStringLiteral("records"),
                             [&](const QString &path, QString &reason) {
                                 exporter.setPlacedFolder(context.argument(3));
                                 const int status = exporter.export2(
                                     set, path, format, context.value(QStringLiteral("--owner")),
                                     context.value(QStringLiteral("--kind")), itemCount, allItems);
                                 reason = exporter.failureReason();
                                 return status;
                             });
#else
    // Record sets are exported by WhatsAppDataExporter, which this build does not hold yet.
    Q_UNUSED(allItems)
    return context.fail(QStringLiteral("records export is not available in this build"));
#endif
}

} // namespace RecordsCommands
