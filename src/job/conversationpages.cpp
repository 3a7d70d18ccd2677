#include "conversationpages.h"

#include "frame/smsdataexporter.h"
#include "frame/whatsappdataexporter.h"
#include "host/msgsession.h"
#include "host/prdata.h"
#include "host/prwhatsappitem.h"
#include "host/utils.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>
#include <QUrl>
#include <QVector>
#include <QtConcurrent>

#include <atomic>

#include <algorithm>

namespace {

// The message store counts from 2001; its values read as if from 1970.
constexpr qint64 kDateShift = 978307200;
// Folder names stay short enough for every file system.
constexpr int kMaxFolderName = 80;

const char kPageName[] = "Messages.html";

// A slice of a conversation that borrows its handles and messages and gives them back.
struct BorrowedSession {
    MsgSession session;
    BorrowedSession(const MsgSession &whole, int from, int count)
    {
        session.name = whole.name;
        session.handles = whole.handles;
        session.messages = whole.messages.mid(from, count);
    }
    ~BorrowedSession()
    {
        session.handles.clear();
        session.messages.clear();
    }
};

QString shownDate(const MsgItem *item)
{
    if (!item || !item->date.isValid())
        return QString();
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
        if (!names.contains(name))
            names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

QString link(const QString &folder, int page)
{
    QString path = QString::fromLatin1(QUrl::toPercentEncoding(folder)) + QLatin1Char('/');
    if (page > 0)
        path += QStringLiteral("page-%1/").arg(page + 1);
    return path + QLatin1String(kPageName);
}

// A relative path as a link: each step percent-encoded, the slashes kept.
QString href(const QString &relative)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"));
}

// The links at the top of each page of a split conversation or chat.
QString linkBar(const QString &index, const QString &previous, const QString &next, int page, int pages)
{
    QString links = QStringLiteral("<div class=\"pages\"><a href=\"%1\">All conversations</a>").arg(index);
    if (!previous.isEmpty())
        links += QStringLiteral(" | <a href=\"%1\">Previous page</a>").arg(previous);
    links += QStringLiteral(" | Page %1 of %2").arg(page + 1).arg(pages);
    if (!next.isEmpty())
        links += QStringLiteral(" | <a href=\"%1\">Next page</a>").arg(next);
    return links + QStringLiteral("</div>");
}

// Puts the links of a split conversation at the top of its page.
bool addLinks(const QString &pageFile, const QString &links)
{
    QFile in(pageFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray page = in.readAll();
    in.close();
    const int body = page.indexOf("<body>");
    if (body < 0)
        return false;
    page.insert(body + 6, links.toUtf8());
    QSaveFile out(pageFile);
    return out.open(QIODevice::WriteOnly) && out.write(page) == page.size() && out.commit();
}

// A name made safe as one folder: short, visible, never a path step or the picture folder.
QString cleanFolder(const QString &name)
{
    QString folder = Utils::safeFileName(name.simplified()).left(kMaxFolderName).trimmed();
    if (folder.isEmpty() || folder.startsWith(QLatin1Char('.')) || folder == QLatin1String("image"))
        folder = QStringLiteral("Conversation ") + folder;
    return folder;
}

// The first of base, "base (2)", ... whose folders are all free, taken from then on; a chat of
// several pages needs its page folders free too.
QString freeFolder(const QString &base, int pages, QSet<QString> &taken)
{
    const auto folders = [pages](const QString &first) {
        QStringList names{first};
        for (int page = 1; page < pages; ++page)
            names.append(QStringLiteral("%1, page %2").arg(first).arg(page + 1));
        return names;
    };
    QString folder = base;
    for (int n = 2;; ++n) {
        const QStringList names = folders(folder);
        if (std::none_of(names.cbegin(), names.cend(), [&taken](const QString &name) { return taken.contains(name.toCaseFolded()); })) {
            for (const QString &name : names)
                taken.insert(name.toCaseFolded());
            return folder;
        }
        folder = QStringLiteral("%1 (%2)").arg(base).arg(n);
    }
}

// The page file an export added to its folder.
QString addedPage(const QString &folder, const QStringList &before)
{
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        if (!before.contains(name))
            return folder + QLatin1Char('/') + name;
    }
    return QString();
}

QString chatDate(const PRWhatsappMsg *message)
{
    return message && message->msgDate().isValid()
        ? QLocale::c().toString(message->msgDate(), QStringLiteral("yyyy-MM-dd hh:mm"))
        : QString();
}

// The people of a chat: the senders named in it, else the chat's name, with the numbers.
QString chatParticipants(const PRWhatsappItem &item)
{
    QStringList names;
    for (const PRWhatsappMsg *message : item.detailContent()->messages()) {
        if (!message->isFromMe() && !message->member().isEmpty() && !names.contains(message->member()))
            names.append(message->member());
    }
    if (names.isEmpty() && !item.value(1).isEmpty())
        names.append(item.value(1));
    QString phones = item.value(2);
    phones.replace(QLatin1Char(','), QLatin1String(", "));
    if (names.isEmpty())
        return phones;
    return phones.isEmpty() ? names.join(QStringLiteral(", ")) : QStringLiteral("%1 (%2)").arg(names.join(QStringLiteral(", ")), phones);
}

// A chat's name as its page and the index show it: its name, else its number.
QString chatName(const PRWhatsappItem &item)
{
    return item.value(1).isEmpty() ? item.value(0) : item.value(1);
}

QString indexTable(const QString &first, const QString &dir, const QList<ConversationPages::Row> &rows)
{
    QString table = QStringLiteral("<table><tr><th>%1</th><th>Participants</th><th>Messages</th><th>First</th>"
                                   "<th>Last</th></tr>\n").arg(first);
    for (const ConversationPages::Row &row : rows) {
        table += QStringLiteral("<tr><td><a href=\"%1\">%2</a></td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>\n")
                     .arg(href(QDir(QFileInfo(dir).absoluteFilePath()).relativeFilePath(row.page)).toHtmlEscaped(), row.name.toHtmlEscaped(),
                          row.participants.toHtmlEscaped(), QString::number(row.count), row.first, row.last);
    }
    return table + QStringLiteral("</table>\n");
}

} // namespace

ConversationPages::ConversationPages(const QList<MsgSession *> &sessions, const QMap<QString, QImage> &avatars)
    : m_sessions(sessions)
    , m_avatars(avatars)
{
}

void ConversationPages::setJobs(int jobs)
{
    m_jobs = qMax(1, jobs);
}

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
    return cleanFolder(name);
}

int ConversationPages::forEach(int total, int alone, const std::function<int(int)> &write)
{
    if (m_callback && m_callback(m_context, total, 0))
        return -2;
    const int first = m_jobs <= 1 ? total : qMin(alone, total);
    for (int i = 0; i < first; ++i) {
        const int result = write(i);
        if (result != 0)
            return result;
        if (m_callback && m_callback(m_context, total, i + 1))
            return -2;
    }
    if (first == total)
        return 0;
    QVector<int> results(total, 0);
    std::atomic<int> done{first};
    std::atomic<bool> stopped{false};
    QThreadPool pool;
    pool.setMaxThreadCount(m_jobs);
    for (int i = first; i < total; ++i) {
        QtConcurrent::run(&pool, [&, i]() {
            if (stopped.load()) {
                results[i] = -2;
                return;
            }
            results[i] = write(i);
            if (m_callback && m_callback(m_context, total, ++done))
                stopped.store(true);
        });
    }
    pool.waitForDone();
    for (int i = first; i < total; ++i) {
        if (results.at(i) != 0)
            return results.at(i);
    }
    return stopped.load() ? -2 : 0;
}

int ConversationPages::write(const QString &dir)
{
    const QString html = dir + QStringLiteral("/html");
    const QString pictures = html + QStringLiteral("/image");
    if (!QDir().mkpath(html))
        return -1;
    // The folders are given out in the conversations' order first, so they do not depend on
    // which is written first.
    QSet<QString> taken;
    const int total = m_sessions.size();
    QVector<QString> folders(total);
    int alone = total;
    for (int i = total - 1; i >= 0; --i) {
        if (m_sessions.at(i))
            alone = i + 1;
    }
    for (int i = 0; i < total; ++i) {
        if (const MsgSession *session = m_sessions.at(i))
            folders[i] = freeFolder(folderName(*session), 1, taken);
    }
    // The first page fills the shared picture folder that the others then only read.
    const int result = forEach(total, alone, [&](int i) {
        return folders.at(i).isEmpty() ? 0 : writeConversation(*m_sessions.at(i), html + QLatin1Char('/') + folders.at(i), pictures);
    });
    if (result != 0)
        return result;
    for (int i = 0; i < total; ++i) {
        const MsgSession *session = m_sessions.at(i);
        if (!session)
            continue;
        Row row;
        row.page = QFileInfo(html + QLatin1Char('/') + folders.at(i) + QLatin1Char('/') + QLatin1String(kPageName)).absoluteFilePath();
        row.participants = participants(*session);
        row.name = session->name.isEmpty() ? row.participants : session->name;
        if (row.name.isEmpty())
            row.name = folders.at(i);
        row.count = session->messages.size();
        row.first = shownDate(session->messages.value(0));
        row.last = shownDate(session->messages.value(session->messages.size() - 1));
        m_conversationRows.append(row);
    }
    return 0;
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
        const QString links = linkBar(up + QStringLiteral("../index.html"), page > 0 ? up + link(name, page - 1) : QString(),
                                      page + 1 < pages ? up + link(name, page + 1) : QString(), page, pages);
        if (!addLinks(pageFolder + QLatin1Char('/') + QLatin1String(kPageName), links))
            return -1;
    }
    return 0;
}

int ConversationPages::writeChats(const PRData &chats, const QString &dir, const QString &owner,
                                  const QString &indexDir)
{
    const QString html = dir + QStringLiteral("/html");
    if (!QDir().mkpath(html))
        return -1;
    const int total = chats.count(PRData::AllRecords);
    // The folders are given out in the chats' order first, so they do not depend on which
    // chat is written first.
    QSet<QString> taken;
    QVector<QString> folders(total);
    for (int i = 0; i < total; ++i) {
        if (const auto *item = dynamic_cast<const PRWhatsappItem *>(chats.at(i))) {
            const int pages = qMax(1, (int(item->detailContent()->messages().size()) + kPageSize - 1) / kPageSize);
            folders[i] = freeFolder(cleanFolder(chatName(*item)), pages, taken);
        }
    }
    QVector<Row> rows(total);
    // Each chat's pages stand in folders of their own: they may be written side by side.
    const int result = forEach(total, 0, [&](int i) {
        return folders.at(i).isEmpty() ? 0 : writeChat(chats, i, folders.at(i), html, owner, indexDir, rows[i]);
    });
    if (result != 0)
        return result;
    for (int i = 0; i < total; ++i) {
        if (!folders.at(i).isEmpty())
            m_chatRows.append(rows.at(i));
    }
    return 0;
}

int ConversationPages::writeChat(const PRData &chats, int index, const QString &folder, const QString &html,
                                 const QString &owner, const QString &indexDir, Row &row) const
{
    const auto *item = dynamic_cast<const PRWhatsappItem *>(chats.at(index));
    const QList<PRWhatsappMsg *> &messages = item->detailContent()->messages();
    const int pages = qMax(1, (int(messages.size()) + kPageSize - 1) / kPageSize);
    const QString shown = chatName(*item);
    QStringList columns;
    for (int column = 0; column < chats.dataColumn(); ++column)
        columns.append(chats.columnName(column));
    QStringList files;
    for (int page = 0; page < pages; ++page) {
        // The chat page export takes a record set: one holding this page's messages, copied.
        const QString kind = page == 0 ? folder : QStringLiteral("%1, page %2").arg(folder).arg(page + 1);
        PRData one(chats.dataType(), columns);
        auto *slice = new PRWhatsappItem(item->values());
        slice->setFlags(PRAbstractItem::Marked | (item->flags() & PRAbstractItem::Deleted));
        one.addItem(slice);
        for (const PRWhatsappMsg *message : messages.mid(page * kPageSize, kPageSize))
            slice->chat()->addMessage(new PRWhatsappMsg(*message));
        const QString pageFolder = html + QLatin1Char('/') + kind;
        const QStringList before = QDir(pageFolder).entryList({QStringLiteral("*.html")}, QDir::Files);
        WhatsAppDataExporter exporter;
        if (exporter.export2(&one, html, FT_HTML, owner, kind, 1, true) != 0)
            return -1;
        const QString file = addedPage(pageFolder, before);
        if (file.isEmpty())
            return -1;
        files.append(QFileInfo(file).absoluteFilePath());
    }
    if (pages > 1) {
        // Every page stands in a folder of its own beside the others.
        const QString indexFile = QFileInfo(indexDir + QLatin1Char('/') + indexName()).absoluteFilePath();
        for (int page = 0; page < pages; ++page) {
            const QDir from(QFileInfo(files.at(page)).absolutePath());
            const auto to = [&from](const QString &file) { return href(from.relativeFilePath(file)); };
            const QString links = linkBar(to(indexFile), page > 0 ? to(files.at(page - 1)) : QString(),
                                          page + 1 < pages ? to(files.at(page + 1)) : QString(), page, pages);
            if (!addLinks(files.at(page), links))
                return -1;
        }
    }
    row.page = files.first();
    row.name = shown.isEmpty() ? folder : shown;
    row.participants = chatParticipants(*item);
    row.count = messages.size();
    row.first = chatDate(messages.value(0));
    row.last = chatDate(messages.value(messages.size() - 1));
    return 0;
}

void ConversationPages::adoptRows(const ConversationPages &other)
{
    m_conversationRows += other.m_conversationRows;
    m_chatRows += other.m_chatRows;
}

void ConversationPages::moveRows(const QString &from, const QString &to)
{
    for (QList<Row> *rows : {&m_conversationRows, &m_chatRows}) {
        for (Row &row : *rows) {
            if (row.page.startsWith(from + QLatin1Char('/')))
                row.page = to + row.page.mid(from.size());
        }
    }
}

bool ConversationPages::writeIndex(const QString &dir) const
{
    QString page = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Conversations</title>"
                                  "<style>body{font-family:sans-serif}table{border-collapse:collapse}"
                                  "td,th{border:1px solid #ccc;padding:4px 8px;text-align:left}</style></head>"
                                  "<body><h1>Conversations</h1>");
    if (!m_conversationRows.isEmpty() || m_chatRows.isEmpty())
        page += indexTable(QStringLiteral("Conversation"), dir, m_conversationRows);
    if (!m_chatRows.isEmpty())
        page += QStringLiteral("<h2>WhatsApp chats</h2>") + indexTable(QStringLiteral("Chat"), dir, m_chatRows);
    page += QStringLiteral("</body></html>\n");
    if (!QDir().mkpath(dir))
        return false;
    QSaveFile file(dir + QLatin1Char('/') + indexName());
    const QByteArray bytes = page.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
