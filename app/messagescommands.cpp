/*
 * Runs the messages export command: it checks the format and loads the phone data before an
 * exporter is built, then lets the context run the export as one file or one folder. A bad format
 * or unreadable data ends it with 2 before anything is exported.
 */
#include "messagescommands.h"

#include "commandcontext.h"
#include "job/phonedata.h"

#include "frame/smsdataexporter.h"

namespace MessagesCommands {

int exportMessages(CommandContext &context)
{
    DATA_FT format;
    PhoneData data;
    if (!context.format(0, format) || !context.load(context.argument(1), data))
        return 2;
    const QList<const MsgSession *> sessions = data.constSessions();
    SMSDataExporter exporter(sessions, data.avatars);
    exporter.setProgressCallback(CommandContext::progressCallback(), context.progressContext());
    // CSV and text are one file (attachments go into a folder beside it), HTML a folder.
    const OutputStage::Kind kind = format == FT_HTML ? OutputStage::Folder : OutputStage::File;
    return context.runExport(kind, context.argument(2), QStringLiteral("conversations"),
                             [&](const QString &path, QString &reason) {
                                 // The exporter writes to the path it is handed but is told the
                                 // OUT argument separately, as its placed folder.
                                 exporter.setPlacedFolder(context.argument(2));
                                 const int status = exporter.export2(path, format, 0);
                                 reason = exporter.failureReason();
                                 return status;
                             });
}

} // namespace MessagesCommands
