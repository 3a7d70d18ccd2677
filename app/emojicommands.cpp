/*
 * Both commands hand the first argument to EmojiHelper and print what comes back, one as a single
 * piece of HTML, the other as a list of JSON strings. They flush the output and return 0; a build
 * without PDEXPORT_HAVE_EMOJI goes through context.fail instead.
 */
#include "emojicommands.h"

#include "commandcontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#ifdef PDEXPORT_HAVE_EMOJI
#include "emoji/emojihelper.h"
#endif

namespace EmojiCommands {

int html(CommandContext &context)
{
#ifdef PDEXPORT_HAVE_EMOJI
    const bool inTableCell = context.isSet(QStringLiteral("--cell"));
    // The option does two jobs: its presence asks for the table cell form and its value is the
    // colour, which is black otherwise.
    const QString color = inTableCell ? context.value(QStringLiteral("--cell"))
                                      : QStringLiteral("#000000");
    context.out() << EmojiHelper::getInstance()->emojiImageName(context.argument(0), color,
                                                                inTableCell)
                  << '\n';
    context.out().flush();
    return 0;
#else
    // The emoji pictures come with EmojiHelper, which this build does not hold yet.
    return context.fail(QStringLiteral("emoji html is not available in this build"));
#endif
}

int pieces(CommandContext &context)
{
#ifdef PDEXPORT_HAVE_EMOJI
    const QStringList items = EmojiHelper::getInstance()->getInfoLists(context.argument(0));
    for (const QString &item : items) {
        // One JSON string a line: the array form, without its brackets.
        const QByteArray line = QJsonDocument(QJsonArray{item}).toJson(QJsonDocument::Compact);
        // For a"b the array is ["a\"b"], and cutting its first and last byte leaves "a\"b".
        context.out() << QString::fromUtf8(line.mid(1, line.size() - 2)) << '\n';
    }
    context.out().flush();
    return 0;
#else
    return context.fail(QStringLiteral("emoji pieces is not available in this build"));
#endif
}

} // namespace EmojiCommands
