#include "conversationpages.h"

#include "frame/smsdataexporter.h"
#include "host/msgsession.h"
#include "host/utils.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

namespace {

// The message store counts from 2001; its values read as if from 1970.
constexpr qint64 kDateShift = 978307200;
// Folder names stay short enough for every file system.
constexpr int kMaxFolderName = 80;

// The name under which the message export is expected to leave its page. The links, the index rows
// and addLinks() all rely on it.
const char kPageName[] = "Messages.html";

// A slice of a conversation that borrows its handles and messages and gives them back.
struct BorrowedSession {
    // Its lists hold the same pointers as the whole conversation, not copies, so the whole must
    // outlive the slice.
    MsgSession session;
    BorrowedSession(const MsgSession &whole, int from, int count)
    {
        session.name = whole.name;
        session.handles = whole.handles;
        // mid() stops at the end of the list, so the last page may be shorter and an empty
        // conversation gives an empty slice.
        session.messages = whole.messages.mid(from, count);
    }
    // This body runs before the member is destroyed, so the session's own destructor finds empty
    // lists and cannot touch the borrowed objects.
    ~BorrowedSession()
    {
        session.handles.clear();
        session.messages.clear();
    }
};

QString shownDate(const MsgItem *item)
{
    // value() yields null for the first and last message of an empty conversation, which ends here
    // as an empty cell.
    if (!item || !item->date.isValid())
        return QString();
    // A stored 86400 reads as 2 January 1970; with the shift it becomes 978393600, 2 January 2001
    // in UTC, and is then shown in local time. The C locale keeps the digits the same on every
    // system.
    return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(item->date.toSecsSinceEpoch() + kDateShift, Qt::UTC)
                                     .toLocalTime(),
                                 QStringLiteral("yyyy-MM-dd hh:mm"));
}

QString participants(const MsgSession &session)
{
    QStringList names;
    for (const MsgHandle *handle : session.handles) {
        if (!handle)
            continue;
        const QString name = handle->displayName.isEmpty() ? handle->address
                                                           : QStringLiteral("%1 (%2)").arg(handle->displayName, handle->address);
        // Compares the finished text, so one name with two addresses is listed twice, while a
        // repeated handle is listed once.
        if (!names.contains(name))
            names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

// Pages count from 0 and the first one is the folder itself: "Ann Lee" with page 1 gives
// "Ann%20Lee/page-2/Messages.html".
QString link(const QString &folder, int page)
{
    QString path = QString::fromLatin1(QUrl::toPercentEncoding(folder)) + QLatin1Char('/');
    if (page > 0)
        path += QStringLiteral("page-%1/").arg(page + 1);
    return path + QLatin1String(kPageName);
}

// Puts the links of a split conversation at the top of its page.
bool addLinks(const QString &pageFile, const QString &links)
{
    QFile in(pageFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray page = in.readAll();
    in.close();
    // Only the bare tag is found. A page without it counts as a failure and stays as it was.
    const int body = page.indexOf("<body>");
    if (body < 0)
        return false;
    // 6 is the length of "<body>", so the links come right after the tag.
    page.insert(body + 6, links.toUtf8());
    // The page is replaced only on commit, so a failed write leaves the exported page whole.
    QSaveFile out(pageFile);
    return out.open(QIODevice::WriteOnly) && out.write(page) == page.size() && out.commit();
}

} // namespace

ConversationPages::ConversationPages(const QList<MsgSession *> &sessions, const QMap<QString, QImage> &avatars)
    : m_sessions(sessions)
    , m_avatars(avatars)
{
}

// The callback gets the total and the number done, once before the first item and once after each.
// A result other than 0 stops the run.
void ConversationPages::setProgressCallback(ProgressCallback callback, void *context)
{
    m_callback = callback;
    m_context = context;
}

QString ConversationPages::folderName(const MsgSession &session)
{
    QString name = session.name.trimmed();
    if (name.isEmpty()) {
        QStringList names;
        for (const MsgHandle *handle : session.handles) {
            if (handle)
                names.append(handle->displayName.isEmpty() ? handle->address : handle->displayName);
        }
        name = names.join(QStringLiteral(", "));
    }
    name = Utils::safeFileName(name.simplified()).left(kMaxFolderName).trimmed();
    // A name the system would hide or treat as a path step gets a visible start.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name == QLatin1String("image"))
        name = QStringLiteral("Conversation ") + name;
    return name;
}

int ConversationPages::write(const QString &dir)
{
    const QString html = dir + QStringLiteral("/html");
    const QString pictures = html + QStringLiteral("/image");
    if (!QDir().mkpath(html))
        return -1;
    QStringList folders;
    QSet<QString> taken;
    const int total = m_sessions.size();
    if (m_callback && m_callback(m_context, total, 0))
        return -2;
    for (int i = 0; i < total; ++i) {
        const MsgSession *session = m_sessions.at(i);
        QString folder;
        if (session) {
            const QString base = folderName(*session);
            folder = base;
            for (int n = 2; taken.contains(folder.toCaseFolded()); ++n)
                folder = QStringLiteral("%1 (%2)").arg(base).arg(n);
            taken.insert(folder.toCaseFolded());
            const int result = writeConversation(*session, html + QLatin1Char('/') + folder, pictures);
            if (result != 0)
                return result;
        }
        folders.append(folder);
        if (m_callback && m_callback(m_context, total, i + 1))
            return -2;
    }
    return writeIndex(dir, folders) ? 0 : -1;
}

int ConversationPages::writeConversation(const MsgSession &session, const QString &folder, const QString &pictures)
{
    const int count = session.messages.size();
    const int pages = qMax(1, (count + kPageSize - 1) / kPageSize);
    const QString name = QFileInfo(folder).fileName();
    for (int page = 0; page < pages; ++page) {
        const QString pageFolder = page == 0 ? folder : folder + QStringLiteral("/page-%1").arg(page + 1);
        BorrowedSession slice(session, page * kPageSize, kPageSize);
        const QList<const MsgSession *> one{&slice.session};
        SMSDataExporter exporter(one, m_avatars);
        exporter.setSharedPictureFolder(pictures);
        const int result = exporter.export2(pageFolder, FT_HTML, 0);
        if (result != 0)
            return result;
        if (pages == 1)
            continue;
        // Links from this page's folder: the first page is the conversation's folder itself.
        const QString up = page == 0 ? QStringLiteral("../") : QStringLiteral("../../");
        QString links = QStringLiteral("<div class=\"pages\"><a href=\"%1index.html\">All conversations</a>")
                            .arg(up + QStringLiteral("../"));
        if (page > 0)
            links += QStringLiteral(" | <a href=\"%1\">Previous page</a>").arg(up + link(name, page - 1));
        links += QStringLiteral(" | Page %1 of %2").arg(page + 1).arg(pages);
        if (page + 1 < pages)
            links += QStringLiteral(" | <a href=\"%1\">Next page</a>").arg(up + link(name, page + 1));
        links += QStringLiteral("</div>");
        if (!addLinks(pageFolder + QLatin1Char('/') + QLatin1String(kPageName), links))
            return -1;
    }
    return 0;
}

bool ConversationPages::writeIndex(const QString &dir, const QStringList &folders) const
{
    QString page = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Conversations</title>"
                                  "<style>body{font-family:sans-serif}table{border-collapse:collapse}"
                                  "td,th{border:1px solid #ccc;padding:4px 8px;text-align:left}</style></head>"
                                  "<body><h1>Conversations</h1><table><tr><th>Conversation</th><th>Participants</th>"
                                  "<th>Messages</th><th>First</th><th>Last</th></tr>\n");
    for (int i = 0; i < m_sessions.size(); ++i) {
        const MsgSession *session = m_sessions.at(i);
        if (!session)
            continue;
        const QString shown = session->name.isEmpty() ? participants(*session) : session->name;
        page += QStringLiteral("<tr><td><a href=\"html/%1\">%2</a></td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>\n")
                    .arg(link(folders.at(i), 0).toHtmlEscaped(),
                         (shown.isEmpty() ? folders.at(i) : shown).toHtmlEscaped(),
                         participants(*session).toHtmlEscaped(), QString::number(session->messages.size()),
                         shownDate(session->messages.value(0)), shownDate(session->messages.value(session->messages.size() - 1)));
    }
    page += QStringLiteral("</table></body></html>\n");
    QSaveFile file(dir + QLatin1Char('/') + indexName());
    const QByteArray bytes = page.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
