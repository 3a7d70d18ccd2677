#include "smsdata2html.h"

#include "emoji/emojihelper.h"
#include "host/utils.h"
#include "text/htmltext.h"
#include "text/stylesheet.h"
#include "text/textlinks.h"
#include "host/ccommonutils.h"
#include "text/textfile.h"
#include "smscommon.h"
#include "media/mediabatch.h"
#include "media/mediamarkup.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QVector>

#include <system_error>

namespace {

// The page's style sheet: the phone's message screen, sent bubbles right, received left.
const StyleSheet::Rule kStyle[] = {
    {"html, div, body, p, form, img, h1, h2, input", "margin:0 auto; padding:0; font:14px/160% Arial, Helvetica, sans-serif; color:#575757;"},
    {"img, input",                 "border:none;"},
    {"#wrap",                      "width:600px; background:#fff;"},
    {"h1",                         "color:#333333; font-size:32px; font-weight:bold; text-align:center; padding-top:10px;"},
    {"h2",                         "color:#333333; font-size:16px; padding-bottom:0px; padding-top:10px;"},
    {".main",                      "overflow:hidden; clear:both;"},
    {".main p",                    "color:#333333; text-align:center; font-size:12px; padding-top:10px; clear:both;"},
    {".main .cid",                 "color:#2F85D0; padding-left:20px; text-align:left; font-size:14px;"},
    {".main-left",                 "float:left; padding-top:10px; padding-bottom:20px; vertical-align:center; clear:both;"},
    {".main-right",                "float:right; padding-top:10px; padding-bottom:20px; clear:both;"},
    {".main-right-imsg",           "float:right; padding-top:10px; padding-bottom:20px; clear:both;"},
    // Bubbles off screen are laid out only once scrolled to, so a page of thousands opens at once.
    {".main-left, .main-right, .main-right-imsg", "content-visibility:auto; contain-intrinsic-size:auto 80px;"},
    {".msg-box .mid-c",            "max-width:270px;"},
    {".user",                      "width: 75px; position: relative; font-size: 11px; text-align: center; text-overflow: ellipsis; overflow: hidden; overflow-x: hidden; overflow-y: hidden; white-space: nowrap;"},
    {".main-left .user",           "float:left;"},
    {".main-right .user",          "float:right;"},
    {".main-right-imsg .user",     "float:right;"},
    {".main-right .top-l",         "height:13px; width:14px; background:url(image/message-top-l.png) no-repeat;"},
    {".main-right .top-c",         "background:url(image/message-top-c.png) repeat-x;"},
    {".main-right .top-r",         "width:18px; background:url(image/message-top-r.png) no-repeat;"},
    {".main-right .mid-l",         "background:url(image/message-middle-l.png) repeat-y;"},
    {".main-right .mid-c",         "background:url(image/message-bg.png) repeat;"},
    {".main-right .mid-r",         "background:url(image/message-middle-r.png) repeat-y;"},
    {".main-right .bot-l",         "height:14px; background:url(image/message-bot-l.png) no-repeat;"},
    {".main-right .bot-c",         "background:url(image/message-bot-c.png) repeat-x;"},
    {".main-right .bot-r",         "background:url(image/message-bot-r.png) no-repeat;"},
    {".main-right-imsg .top-l",    "height:13px; width:14px; background:url(image/imessage-top-l.png) no-repeat;"},
    {".main-right-imsg .top-c",    "background:url(image/imessage-top-c.png) repeat-x;"},
    {".main-right-imsg .top-r",    "width:18px; background:url(image/imessage-top-r.png) no-repeat;"},
    {".main-right-imsg .mid-l",    "background:url(image/imessage-middle-l.png) repeat-y;"},
    {".main-right-imsg .mid-c",    "background:url(image/imessage-bg.png) repeat;"},
    {".main-right-imsg .mid-r",    "background:url(image/imessage-middle-r.png) repeat-y;"},
    {".main-right-imsg .bot-l",    "height:14px; background:url(image/imessage-bot-l.png) no-repeat;"},
    {".main-right-imsg .bot-c",    "background:url(image/imessage-bot-c.png) repeat-x;"},
    {".main-right-imsg .bot-r",    "background:url(image/imessage-bot-r.png) no-repeat;"},
    {".main-left .top-l",          "height:15px; width:14px; background:url(image/rmessage-top-l.png) no-repeat;"},
    {".main-left .top-c",          "background:url(image/rmessage-top-c.png) repeat-x;"},
    {".main-left .top-r",          "width:18px; background:url(image/rmessage-top-r.png) no-repeat;"},
    {".main-left .mid-l",          "background:url(image/rmessage-middle-l.png) repeat-y;"},
    {".main-left .mid-c",          "background:url(image/rmessage-bg.png) repeat;"},
    {".main-left .mid-r",          "background:url(image/rmessage-middle-r.png) repeat-y;"},
    {".main-left .bot-l",          "height:13px; background:url(image/rmessage-bot-l.png) no-repeat;"},
    {".main-left .bot-c",          "background:url(image/rmessage-bot-c.png) repeat-x;"},
    {".main-left .bot-r",          "background:url(image/rmessage-bot-r.png) no-repeat;"},
    {".rm",                        "color:#000; float:right;"},
    {".sm",                        "color:#000; float:left;"},
};

const char kDefaultAvatar[] = "user-logo.png";
const int kPictureSide = 100;
// The cell that holds a framed bubble's media, styled as its text's.
const char kFramedCell[] = "<td class=\"mid-c\" style=\"WORD-BREAK: break-all; WORD-WRAP: break-word\">";
// Films and their posters are shown larger than pictures: a player's controls need the room.
const int kFilmSide = 250;
// U+FFFC, Unicode's object replacement character. It is removed before the text is tested for
// being empty, so a message holding nothing else gets no text bubble.
const QChar kAttachmentPlaceholder(0xFFFC);
// The rule on either side of a service name.
const char kDashes[] = "-------------------------------------------------------";
// The size counts the closing null character, hence one more than the number of dashes.
static_assert(sizeof kDashes == 56, "55 dashes");

// Looks texts up in the "DataExport" translation context. Qt gives back the source text when no
// translation is found, so the English wording doubles as key and fallback.
QString tr(const char *text)
{
    return QCoreApplication::translate("DataExport", text);
}

QString esc(const QString &text)
{
    return HtmlText::encoded(text);
}

// No slash at the end: withEmojiPictures swaps exactly this text for a reference that has none
// either, so the slash before the file name survives. Callers that need a folder prefix add their
// own.
QString resourcePictures()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/Resource/Emoji_files");
}

// The text escaped, its emoji as pictures taken from the page's own image folder; pictures
// names the application's picture folder.
QString withEmojiPictures(const QString &text, const QString &pictures, const QString &reference)
{
    if (text.isEmpty())
        return QString();
    // The helper's result names pictures by their place in the application folder, which would not
    // hold once the page is moved. Replacing that folder turns ".../Resource/Emoji_files/x.png"
    // into "image/x.png". The folder's name is also replaced where the message text itself
    // contains it.
    QString html = EmojiHelper::getInstance()->emojiImageName(text, QStringLiteral("#000000"), false);
    return html.replace(pictures, reference);
}

// The text escaped as element content, written into the sink piece by piece.
void writeEscaped(TextSink &out, QStringView text)
{
    out.escaped<Dialects::htmlText>(text);
}

QString line(const QString &text)
{
    return QLatin1String("<p>") + esc(text) + QLatin1String("</p>");
}

// Previews stored by the phone's camera for the other side come mirrored.
bool isMirroredPreview(const QString &previewPath)
{
    // Compares the last positions, where a missing word counts as -1. "IMG_0001_left.jpg" gives 9
    // > 0 and is mirrored, "left/IMG_0001.jpg" gives 0 > 5 and is not, and a path with neither
    // word gives -1 > -1, also not.
    return previewPath.lastIndexOf(QLatin1String("left"))
        > previewPath.lastIndexOf(QLatin1String("IMG_"));
}

// Tries Qt's own detection first, then forces each format in turn, for previews whose suffix does
// not match their content. A null image means that none of them could read the file.
QImage loadPreview(const QString &previewPath)
{
    QImage image;
    if (image.load(previewPath))
        return image;
    for (const char *format : {"jpg", "png", "bmp", "jpeg", "gif", "jp2", "j2k", "tif", "tga"}) {
        if (image.load(previewPath, format))
            return image;
    }
    return QImage();
}

} // namespace

// The avatar map is keyed by participant address: fillImageFolder names the files after the keys,
// and writeMessage looks up handle->address.
SmsData2HTML::SmsData2HTML(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars)
    : SmsWriter(sessions, std::move(avatars))
{
}

SmsData2HTML::~SmsData2HTML() = default;

QString SmsData2HTML::avatarFileName(const QString &address)
{
    // An address (an e-mail address may hold "/" or "..") never leaves the image folder; one too
    // long for a file name is shortened, with a digest of the whole keeping it apart from others.
    const QString safe = Utils::safeFileName(address);
    const QString name = Utils::fittedFileName(safe, QStringLiteral(".png"));
    if (name.size() == safe.size() + 4)
        return name;
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    return Utils::fittedFileName(safe, QLatin1Char('-') + digest + QStringLiteral(".png"));
}

QString SmsData2HTML::sizeText(qint64 bytes)
{
    return MediaMarkup::sizeText(bytes);
}

int SmsData2HTML::exportSessions(const QString &path)
{
    // An empty folder name would put the page and its pictures at the file-system root.
    m_failureReason.clear();
    if (path.trimmed().isEmpty()) {
        m_failureReason = QStringLiteral("no folder name was given");
        return -1;
    }
    const QList<const MsgSession *> sessions = m_sessions;
    const int total = sessions.size();
    int current = 0;
    if (total == 0) {
        m_progress.report(0, 0);
        return 0;
    }

    m_resourcePictures = resourcePictures();
    // Escaping never makes or breaks the folder's name in a text when it holds none of these.
    m_plainPictureFolder = true;
    for (const char c : {'&', ';', '<', '>', '"'})
        m_plainPictureFolder = m_plainPictureFolder && !m_resourcePictures.contains(QLatin1Char(c));
    const QString imageDir = path + QLatin1String("/image/");
    // Pages of one export may share the pictures every page shows; their own pictures stay beside them.
    const bool shared = !sharedPictureFolder().isEmpty();
    m_pictureDir = shared ? sharedPictureFolder() + QLatin1Char('/') : imageDir;
    // Both ends made whole first: Qt gives a relative path back unchanged, whatever folder it is from.
    m_pictureReference = shared ? QDir(QFileInfo(path).absoluteFilePath())
                                      .relativeFilePath(QFileInfo(sharedPictureFolder()).absoluteFilePath())
                                : QStringLiteral("image");
    if (!QDir(m_pictureDir).exists() && QDir().mkpath(m_pictureDir))
        fillImageFolder(m_pictureDir);
    if (shared)
        QDir().mkpath(imageDir);
    prepareMedia(sessions, path, imageDir);

    // A folder that cannot be made shows again when the page cannot be opened in it.
    QString folderProblem;
    CCommonUtils::makeFolder(path, folderProblem);
    // A page that could not be written is a failed export, not a finished one.
    int result = -1;
    TextFile file;
    if (!file.open(path + QLatin1String("/Messages.html"))) {
        m_failureReason = folderProblem.isEmpty() ? file.errorString() : folderProblem;
    } else {
        TextSink &out = file.sink();
        out << QLatin1String(HtmlText::documentType)
            << QLatin1String("<html><head><meta http-equiv=\"Content-Type\" "
                             "content=\"text/html; charset=utf-8\">")
            << QLatin1String("<title>");
        // A page of one conversation is titled by its name, a page of several "Messages".
        int shown = 0;
        const MsgSession *only = nullptr;
        for (const MsgSession *session : sessions) {
            if (session) {
                ++shown;
                only = session;
            }
        }
        const QString title = shown == 1 ? SmsCommon::conversationName(only) : QString();
        if (title.isEmpty())
            out << QLatin1String("Messages");
        else
            writeEscaped(out, title);
        out << QLatin1String("</title>")
            << (shared ? StyleSheet::build(kStyle).replace(QLatin1String("url(image/"), QStringLiteral("url(%1/").arg(m_pictureReference))
                       : StyleSheet::build(kStyle))
            << QLatin1String("</head>") << QLatin1String("<body>")
            << QLatin1String("<div id=\"wrap\"><div id=\"top\"><h1>Messages</h1></div>");
        for (const MsgSession *session : sessions) {
            if (m_progress.report(total, current)) {
                m_failureReason = m_progress.stoppedAfter("conversations");
                return -2;
            }
            if (session)
                writeSession(out, session, imageDir);
            ++current;
        }
        out << QLatin1String("</body></html>");
        if (file.commit())
            result = 0;
        else
            m_failureReason = file.errorString();
    }
    if (shared)
        QDir().rmdir(imageDir);
    m_media.reset();
    m_mediaIndex.clear();
    m_progress.report(total, current);
    return result;
}

bool SmsData2HTML::usesMediaEntry(const MsgAttachment *attachment)
{
    const SmsCommon::AttachmentClass kind = SmsCommon::attachmentClass(attachment);
    return kind != SmsCommon::PlainText && kind != SmsCommon::Location && !attachment->localPath.isEmpty()
        && QFileInfo(attachment->localPath).isFile();
}

void SmsData2HTML::prepareMedia(const QList<const MsgSession *> &sessions, const QString &path,
                                const QString &imageDir)
{
    m_page = {path, m_placedFolder};
    MediaEntry::Options options;
    options.convert = m_convertMedia;
    m_media.reset(new MediaBatch(options));
    m_mediaIndex.clear();
    int counter = 0;
    QSet<QString> taken;
    for (const MsgSession *session : sessions) {
        if (!session)
            continue;
        for (int index : SmsCommon::visitingOrder(session)) {
            const MsgItem *item = session->messages.at(index);
            if (!item || SmsCommon::isNotice(item))
                continue;
            for (const MsgAttachment *attachment : item->attachments) {
                if (!attachment || !usesMediaEntry(attachment) || m_mediaIndex.contains(attachment))
                    continue;
                // Listed once a page, and only for a page with media.
                if (m_mediaIndex.isEmpty())
                    taken = MediaBatch::takenStems(imageDir);
                m_mediaIndex.insert(attachment, m_media->add(attachment->localPath, imageDir,
                                                             MediaBatch::freeStem(taken, QStringLiteral("SMS_media_"), counter)));
            }
        }
    }
    // Every file of the page is ready before its bubble is written.
    m_media->run(m_mediaWorkers);
}

void SmsData2HTML::fillImageFolder(const QString &imageDir) const
{
    const QString source = m_resourcePictures + QLatin1Char('/');
    // Plain files only, without descending into subfolders. A picture that cannot be read or
    // created is skipped and the export goes on.
    for (const QString &name : QDir(source).entryList(QStringList(QStringLiteral("*")), QDir::Files)) {
        QFile picture(source + name);
        if (!picture.open(QIODevice::ReadOnly))
            continue;
        // Written straight from the bytes read: QFile::copy's temporary file and renaming cost
        // more than the copy itself for pictures this small.
        const QByteArray bytes = picture.readAll();
        const QString target = imageDir + name;
        // The old file has to go first, because opening with NewOnly fails when the target exists.
        QFile::remove(target);
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            continue;
        const bool written = file.write(bytes) == bytes.size();
        file.setPermissions(picture.permissions());
        file.close();
        // A copy that failed leaves no file, as a failed QFile::copy does.
        if (!written || file.error() != QFile::NoError)
            file.remove();
    }
    // Done after the copying, so an avatar that has the same file name as a stock picture replaces
    // it.
    for (auto it = m_avatars.cbegin(); it != m_avatars.cend(); ++it)
        it.value().save(imageDir + avatarFileName(it.key()), "png");
}

void SmsData2HTML::writeSession(TextSink &out, const MsgSession *session, const QString &imageDir)
{
    out << QLatin1String("<div class=\"main\">");
    QStringList listed;
    QStringList heading;
    for (const MsgHandle *handle : session->handles) {
        if (!handle || listed.contains(handle->address))
            continue;
        listed.append(handle->address);
        heading.append(esc(tr("Name: %1").arg(handle->displayName)));
        if (handle->displayName != handle->address)
            heading.append(esc(QStringLiteral(" %1").arg(handle->address)));
    }
    out << QLatin1String("<h2>") << heading.join(QLatin1String("&nbsp;&nbsp;"))
        << QLatin1String("</h2>");

    SessionState state;
    for (int index : SmsCommon::visitingOrder(session, firstToLast()))
        writeMessage(out, session, session->messages.at(index), state, imageDir);
    out << QLatin1String("</div>");
}

void SmsData2HTML::writeMessage(TextSink &out, const MsgSession *session, const MsgItem *item,
                                SessionState &state, const QString &imageDir)
{
    Sender sender;
    sender.outgoing = SmsCommon::isOutgoing(item);
    sender.failed = SmsCommon::isFailed(item);
    sender.iMessage = item->service == 1;
    // Stays in place unless a received message has a participant whose address is in the avatar
    // map.
    sender.avatar = QLatin1String(kDefaultAvatar);
    if (sender.outgoing) {
        sender.name = QStringLiteral("Me");
    } else if (const MsgHandle *handle = SmsCommon::participant(session, item)) {
        sender.name = handle->displayName.isEmpty() ? handle->address : handle->displayName;
        if (m_avatars.contains(handle->address))
            sender.avatar = avatarFileName(handle->address);
    } else {
        sender.name = QStringLiteral("Unknow");
    }

    const QDateTime when = SmsCommon::messageTime(item);
    // Compared to the second: parts of a second do not make a new date line.
    const QDateTime whenToSecond = when.addMSecs(-when.time().msec());
    const bool showDate = !state.hasDate || state.lastDate != whenToSecond;
    // Both remembered values are updated before the notice branch returns, so notices take part in
    // the comparison like other messages.
    state.lastDate = whenToSecond;
    state.hasDate = true;
    const bool showService = !state.hasService || state.lastService != item->service;
    state.lastService = item->service;
    state.hasService = true;

    if (showService) {
        const QLatin1String dashes(kDashes);
        out << QLatin1String("<p>") << dashes
            << QLatin1String(item->service != 0 ? "iMessage" : "SMS/MMS") << dashes
            << QLatin1String("</p>");
    }
    // A change of service repeats the date even if the time is the same, so every service line is
    // followed by a date.
    if (showService || showDate)
        writeDateLine(out, when);

    if (SmsCommon::isNotice(item)) {
        // A notice names the other side, also on the user's own notices ("You started sharing
        // location with Ann", not "with Me").
        const MsgHandle *handle = SmsCommon::participant(session, item);
        // Without a known participant the user's own notice falls back to the sender's name, "Me".
        const QString name = sender.outgoing && handle
            ? (handle->displayName.isEmpty() ? handle->address : handle->displayName)
            : sender.name;
        out << line(SmsCommon::noticeText(item, name));
        return;
    }
    writeAttachments(out, item, sender, imageDir);
}

void SmsData2HTML::writeAttachments(TextSink &out, const MsgItem *item, const Sender &sender,
                                    const QString &imageDir)
{
    // The placeholders the message store puts where an attachment stands are not text to show.
    QString text = item->text;
    text.remove(kAttachmentPlaceholder);
    bool textPending = !text.isEmpty();
    for (const MsgAttachment *attachment : item->attachments) {
        if (!attachment)
            continue;
        const auto prepared = m_mediaIndex.constFind(attachment);
        if (prepared != m_mediaIndex.constEnd()) {
            if (textPending) {
                writeTextBubble(out, text, QString(), sender);
                textPending = false;
            }
            writeMediaBubble(out, m_media->result(prepared.value()), sender);
            continue;
        }
        const SmsCommon::AttachmentClass kind = SmsCommon::attachmentClass(attachment);
        if (kind != SmsCommon::PlainText && textPending) {
            writeTextBubble(out, text, QString(), sender);
            textPending = false;
        }
        switch (kind) {
        case SmsCommon::PlainText: {
            QString body = QString::fromUtf8(attachment->data);
            if (body.isEmpty())
                body = item->fallbackText;
            writeTextBubble(out, textPending ? text : QString(), body, sender);
            textPending = false;
            break;
        }
        case SmsCommon::AmrAudio: {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImage(m_pictureDir + QLatin1String("sms_audio.png")).save(&buffer, "PNG");
            const QString name = nextPictureName();
            QFile picture(imageDir + name);
            if (picture.open(QIODevice::WriteOnly))
                picture.write(bytes);
            writeImageBubble(out, QLatin1String("image/") + name, tr("Audio Message.amr"), sender);
            break;
        }
        case SmsCommon::Location: {
            const QString caption = SmsCommon::readLocation(attachment->localPath);
            const QString name = nextPictureName();
            QFile::copy(m_pictureDir + QLatin1String("sms_map.png"), imageDir + name);
            writeImageBubble(out, QLatin1String("image/") + name, caption, sender);
            break;
        }
        case SmsCommon::Visual:
        case SmsCommon::OtherFile: {
            QImage image = QImage::fromData(attachment->data);
            if (image.isNull() && QFileInfo::exists(attachment->previewPath)) {
                image = loadPreview(attachment->previewPath);
                if (!image.isNull() && !sender.outgoing && isMirroredPreview(attachment->previewPath))
                    image = image.mirrored(true, false);
            }
            QString caption;
            if (image.isNull()) {
                const bool picture = attachment->mimeType.contains(QLatin1String("image"));
                image.load(m_pictureDir + QLatin1String(picture ? "sms_image.png" : "sms_video.png"));
                if (!image.isNull())
                    caption = QFileInfo(attachment->previewPath).fileName();
            }
            if (image.isNull()) {
                if (!attachment->localPath.isEmpty())
                    writeTextBubble(out, QString(), attachment->localPath + QLatin1Char('\n')
                                        + sizeText(attachment->data.size()), sender);
                break;
            }
            const QString name = nextPictureName();
            if (image.width() > kPictureSide || image.height() > kPictureSide) {
                image.save(imageDir + QLatin1String("Src_") + name, "PNG");
                image = image.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation);
            }
            image.save(imageDir + name, "PNG");
            writeImageBubble(out, QLatin1String("image/") + name, caption, sender);
            break;
        }
        }
    }
    if (textPending)
        writeTextBubble(out, text, QString(), sender);
}

void SmsData2HTML::writeMediaBubble(TextSink &out, const MediaEntry::Result &result, const Sender &sender) const
{
    // A picture shown stands unframed like the pictures before it; players and lines are framed.
    const bool bare = result.kind == MediaEntry::Picture && result.problem.isEmpty() && result.note.isEmpty()
        && !result.shown.isEmpty();
    openBubble(out, bare, sender);
    if (!bare)
        out << QLatin1String(kFramedCell);
    out << MediaMarkup::html(result, m_page, result.kind == MediaEntry::Picture ? kPictureSide : kFilmSide);
    if (!bare)
        out << QLatin1String("&nbsp;</td>");
    closeBubble(out, bare, sender);
}

QString SmsData2HTML::nextPictureName()
{
    // The counter is a member and is not reset between sessions, since all of them store their
    // pictures in the same folder and would otherwise overwrite each other's.
    return QStringLiteral("SMS_%1.png").arg(m_pictureCounter++);
}

void SmsData2HTML::writeTextBubble(TextSink &out, const QString &heading, const QString &body,
                                   const Sender &sender) const
{
    // The false asks for the framed form. openBubble and closeBubble must get the same flag and
    // sender, or the table rows and the sender's cell will not match.
    openBubble(out, false, sender);
    out << QLatin1String("<td class=\"mid-c\" style=\"WORD-BREAK: break-all; "
                         "WORD-WRAP: break-word\">");
    // The message's own text is the bold heading; its emoji are pictures like the body's.
    if (!heading.isEmpty()) {
        out << QLatin1String("<span style=\" font-weight:800;\">");
        writeWithEmojiPictures(out, heading);
        out << QLatin1String("</span><br />");
    }
    writeWithEmojiPictures(out, body);
    out << QLatin1String("&nbsp;</td>");
    closeBubble(out, false, sender);
}

void SmsData2HTML::writeWithEmojiPictures(TextSink &out, const QString &text) const
{
    // Its addresses are links, the text between them keeps its lines.
    TextLinks::write(out, text, [this, &out](QStringView piece) {
        // Without emoji, and without the picture folder's name to replace, the text is only escaped.
        const QString pieceText = piece.toString();
        if (m_plainPictureFolder && !EmojiHelper::getInstance()->mayHoldEmoji(pieceText)
            && !pieceText.contains(m_resourcePictures)) {
            out.escaped<Dialects::htmlLines>(piece);
            return;
        }
        // Each line break, LF, CR LF or a lone CR, becomes one.
        QString lines = pieceText;
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList split = lines.split(QLatin1Char('\n'));
        for (int i = 0; i < split.size(); ++i) {
            if (i > 0)
                out << QLatin1String("<br />");
            out << withEmojiPictures(split.at(i), m_resourcePictures, m_pictureReference);
        }
    });
}

void SmsData2HTML::writeImageBubble(TextSink &out, const QString &source, const QString &caption,
                                    const Sender &sender) const
{
    // A caption of blanks counts as none: the picture then stands without a frame, and the middle
    // cell is neither opened nor closed.
    const bool bare = caption.trimmed().isEmpty();
    openBubble(out, bare, sender);
    if (!bare)
        out << QLatin1String("<td class=\"mid-c\" style=\"WORD-BREAK: break-all; "
                             "WORD-WRAP: break-word; display:table; overflow:hidden;\">");
    // The source goes out unescaped, which suits the generated names such as "image/SMS_3.png";
    // the caption is outside text and is escaped.
    out << QLatin1String("<img src=\"") << source << QLatin1String("\" />");
    if (!bare)
        out << QLatin1String("<span style=\"vertical-align:middle;display:table-cell; "
                             "padding-left:6px;\">")
            << esc(caption) << QLatin1String("</span>&nbsp;</td>");
    closeBubble(out, bare, sender);
}

// A bubble is a row of two cells, the sender's picture and name beside the framed content:
// sent messages put the content first, received ones the sender first.
void SmsData2HTML::openBubble(TextSink &out, bool bare, const Sender &sender) const
{
    // The service changes the look of sent messages only; received ones share one class whatever
    // the service. The names must match the selectors in kStyle.
    if (sender.outgoing && sender.iMessage)
        out << QLatin1String("<div class=\"main-right-imsg\">");
    else if (sender.outgoing)
        out << QLatin1String("<div class=\"main-right\">");
    else
        out << QLatin1String("<div class=\"main-left\">");
    out << QLatin1String("<table><tr>");
    if (!sender.outgoing)
        writeUserCell(out, sender);
    out << QLatin1String("<td valign=\"bottom\">\n<table class='")
        << QLatin1String(sender.outgoing ? "sm" : "rm")
        << QLatin1String("'>\n<tbody><tr><td>\n"
                         "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"msg-box\">\n");
    // Writes the top edge and the left edge of the middle row, leaving that row open for the
    // caller's content cell; closeBubble adds the right edge and the bottom.
    if (!bare)
        out << QLatin1String("<tr><td class=\"top-l\"></td><td class=\"top-c\"></td>"
                             "<td class=\"top-r\"></td></tr>\n<tr><td class=\"mid-l\"></td>\n");
}

void SmsData2HTML::closeBubble(TextSink &out, bool bare, const Sender &sender) const
{
    if (!bare)
        out << QLatin1String("\n<td class=\"mid-r\"></td></tr>\n"
                             "<tr><td class=\"bot-l\"></td><td class=\"bot-c\"></td>"
                             "<td class=\"bot-r\"></td></tr>");
    out << QLatin1String("\n</table>\n</td>\n");
    // The failure mark is a stock picture, so it is named through the common picture reference and
    // not the page's own image folder.
    if (sender.outgoing && sender.failed)
        out << QLatin1String("<td><img src=\"") << m_pictureReference << QLatin1String("/exclamation.png\" /></td>");
    out << QLatin1String("\n</tr></tbody>\n</table>\n</td>");
    if (sender.outgoing)
        writeUserCell(out, sender);
    out << QLatin1String("</table></tr>") << QLatin1String("</div>");
}

void SmsData2HTML::writeUserCell(TextSink &out, const Sender &sender) const
{
    // The name appears twice: the style cuts the visible one to a narrow cell with an ellipsis,
    // while the title keeps it whole as a tooltip.
    out << QLatin1String("<td valign=\"bottom\">\n<div class=\"user\" title=\"");
    writeEscaped(out, sender.name);
    out << QLatin1String("\">\n<div><img src=\"");
    writeEscaped(out, m_pictureReference);
    out << QLatin1Char('/');
    writeEscaped(out, sender.avatar);
    out << QLatin1String("\"></img></div>\n");
    writeEscaped(out, sender.name);
    out << QLatin1String("\n</div></td>");
}

void SmsData2HTML::writeDateLine(TextSink &out, const QDateTime &when)
{
    const QDate date = when.date();
    // The fixed buffer has room for exactly four year digits, so other years and invalid times
    // take Qt's formatting at the end.
    if (when.isValid() && date.year() >= 1000 && date.year() <= 9999) {
        // Spelled out directly: what Qt's formatting gives for a four-digit year.
        int year = 0;
        int month = 0;
        int day = 0;
        date.getDate(&year, &month, &day);
        const QTime clock = when.time();
        // Sixteen places: month at 0, day at 3, year at 6, hour at 11 and minute at 14, with the
        // separators between them, as in "03/07/2024 09:05". There is no closing null, so the view
        // below states the length.
        QChar text[16];
        SmsCommon::putDigits(text, month, 2);
        text[2] = QLatin1Char('/');
        SmsCommon::putDigits(text + 3, day, 2);
        text[5] = QLatin1Char('/');
        SmsCommon::putDigits(text + 6, year, 4);
        text[10] = QLatin1Char(' ');
        SmsCommon::putDigits(text + 11, clock.hour(), 2);
        text[13] = QLatin1Char(':');
        SmsCommon::putDigits(text + 14, clock.minute(), 2);
        out << QLatin1String("<p>Date: ") << QStringView(text, 16) << QLatin1String("</p>");
        return;
    }
    out << line(QStringLiteral("Date: %1")
                    .arg(QLocale::c().toString(when, QStringLiteral("MM/dd/yyyy hh:mm"))));
}
