#include "messagescommands.h"

#include "commandcontext.h"
#include "phonedata.h"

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
    return context.reportStatus(exporter.export2(context.argument(2), format, 0));
}

} // namespace MessagesCommands
