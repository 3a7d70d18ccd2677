#include "smsdata2html.h"

#include "emoji/emojihelper.h"
#include "frame/host/utils.h"
#include "smscommon.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

namespace {

struct StyleRule {
    const char *selector;
    const char *declarations;
};

// The page's style sheet: the phone's message screen, sent bubbles right, received left.
const StyleRule kStyle[] = {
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
    {nullptr, nullptr}
};

const char kDoctype[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
const char kDefaultAvatar[] = "user-logo.png";
const int kPictureSide = 100;
const QChar kAttachmentPlaceholder(0xFFFC);

QString tr(const char *text)
{
    return QCoreApplication::translate("DataExport", text);
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString resourcePictures()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/Resource/Emoji_files");
}

// The text escaped, its emoji as pictures taken from the page's own image folder.
QString withEmojiPictures(const QString &text)
{
    QString html = EmojiHelper::getInstance()->emojiImageName(text, QStringLiteral("#000000"), false);
    return html.replace(resourcePictures(), QLatin1String("image"));
}

QString styleSheet()
{
    QString css = QStringLiteral("<style type=\"text/css\">");
    for (const StyleRule *rule = kStyle; rule->selector; ++rule)
        css += QLatin1String(rule->selector) + QLatin1Char('{') + QLatin1String(rule->declarations)
            + QLatin1Char('}');
    return css + QLatin1String("</style>");
}

QString line(const QString &text)
{
    return QLatin1String("<p>") + esc(text) + QLatin1String("</p>");
}

// Previews stored by the phone's camera for the other side come mirrored.
bool isMirroredPreview(const QString &previewPath)
{
    return previewPath.lastIndexOf(QLatin1String("left"))
        > previewPath.lastIndexOf(QLatin1String("IMG_"));
}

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

SmsData2HTML::SmsData2HTML(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars)
    : SMSDataExporter(sessions, std::move(avatars))
{
}

SmsData2HTML::~SmsData2HTML() = default;

void SmsData2HTML::setProgressCallback(ProgressCallback callback, void *context)
{
    m_writerCallback = callback;
    m_writerContext = context;
}

bool SmsData2HTML::reportProgress(int total, int current)
{
    if (!m_writerCallback)
        return false;
    m_stop = m_writerCallback(m_writerContext, total, current);
    return m_stop;
}

QString SmsData2HTML::avatarFileName(const QString &address)
{
    // An address (an e-mail address may hold "/" or "..") never leaves the image folder.
    return Utils::safeFileName(address) + QLatin1String(".png");
}

QString SmsData2HTML::sizeText(qint64 bytes)
{
    const QLocale locale;
    if (bytes < 1000)
        return locale.toString(bytes) + tr(" B");
    double size = bytes / 1024.0;
    if (size < 1000)
        return locale.toString(size, 'g', 2) + tr(" KB");
    size /= 1024;
    if (size < 1000)
        return locale.toString(size, 'g', 2) + tr(" MB");
    return locale.toString(size / 1024, 'g', 2) + tr(" GB");
}

int SmsData2HTML::exportSessions(const QString &path)
{
    // An empty folder name would put the page and its pictures at the file-system root.
    if (path.trimmed().isEmpty())
        return -1;
    const QList<const MsgSession *> sessions = m_sessions;
    const int total = sessions.size();
    int current = 0;
    if (total == 0) {
        reportProgress(0, 0);
        return 0;
    }

    const QString imageDir = path + QLatin1String("/image/");
    if (!QDir(imageDir).exists() && QDir().mkpath(imageDir))
        fillImageFolder(imageDir);

    QDir().mkpath(path);
    // A page that could not be written is a failed export, not a finished one.
    int result = -1;
    QFile file(path + QLatin1String("/Messages.html"));
    // The text stream buffers; a second buffer in the file would only copy every byte again.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        QTextStream out(&file);
        out.setCodec("UTF-8");
        if (out.status() == QTextStream::Ok) {
            out << QLatin1String(kDoctype)
                << QLatin1String("<html><head><meta http-equiv=\"Content-Type\" "
                                 "content=\"text/html; charset=utf-8\">")
                << QLatin1String("<title>Messages</title>") << styleSheet()
                << QLatin1String("</head>") << QLatin1String("<body>")
                << QLatin1String("<div id=\"wrap\"><div id=\"top\"><h1>Messages</h1></div>");
            for (const MsgSession *session : sessions) {
                if (reportProgress(total, current))
                    return -2;
                if (session)
                    out << sessionBlock(session, imageDir);
                ++current;
            }
            out << QLatin1String("</body></html>");
            out.flush();
            if (out.status() == QTextStream::Ok && file.flush())
                result = 0;
        }
        file.close();
        if (file.error() != QFile::NoError)
            result = -1;
    }
    reportProgress(total, current);
    return result;
}

void SmsData2HTML::fillImageFolder(const QString &imageDir) const
{
    const QString source = resourcePictures() + QLatin1Char('/');
    const QDir sourceDir(source);
    for (const QString &name : sourceDir.entryList(QStringList(QStringLiteral("*")), QDir::Files)) {
        if (!QFile::exists(source + name))
            continue;
        QFile::remove(imageDir + name);
        QFile::copy(source + name, imageDir + name);
    }
    for (auto it = avatars.cbegin(); it != avatars.cend(); ++it)
        it.value().save(imageDir + avatarFileName(it.key()), "png");
}

QString SmsData2HTML::sessionBlock(const MsgSession *session, const QString &imageDir)
{
    QString block = QStringLiteral("<div class=\"main\">");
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
    block += QLatin1String("<h2>") + heading.join(QLatin1String("&nbsp;&nbsp;"))
        + QLatin1String("</h2>");

    SessionState state;
    for (int index : SmsCommon::visitingOrder(session))
        block += message(session, session->messages.at(index), state, imageDir);
    return block + QLatin1String("</div>");
}

QString SmsData2HTML::message(const MsgSession *session, const MsgItem *item,
                              SessionState &state, const QString &imageDir)
{
    Sender sender;
    sender.outgoing = SmsCommon::isOutgoing(item);
    sender.failed = SmsCommon::isFailed(item);
    sender.iMessage = item->service == 1;
    sender.avatar = QLatin1String(kDefaultAvatar);
    if (sender.outgoing) {
        sender.name = QStringLiteral("Me");
    } else if (const MsgHandle *handle = SmsCommon::participant(session, item)) {
        sender.name = handle->displayName.isEmpty() ? handle->address : handle->displayName;
        if (avatars.contains(handle->address))
            sender.avatar = avatarFileName(handle->address);
    } else {
        sender.name = QStringLiteral("Unknow");
    }

    const QDateTime when = SmsCommon::messageTime(item);
    // Compared to the second: parts of a second do not make a new date line.
    const QDateTime whenToSecond = when.addMSecs(-when.time().msec());
    const bool showDate = !state.hasDate || state.lastDate != whenToSecond;
    state.lastDate = whenToSecond;
    state.hasDate = true;
    const bool showService = !state.hasService || state.lastService != item->service;
    state.lastService = item->service;
    state.hasService = true;

    QString out;
    if (showService) {
        const QString dashes(55, QLatin1Char('-'));
        out += line(dashes + (item->service != 0 ? QStringLiteral("iMessage")
                                                 : QStringLiteral("SMS/MMS")) + dashes);
    }
    if (showService || showDate)
        out += line(QStringLiteral("Date: %1").arg(QLocale::c().toString(when, QStringLiteral("MM/dd/yyyy hh:mm"))));

    if (SmsCommon::isNotice(item)) {
        // A notice names the other side, also on the user's own notices ("You started sharing
        // location with Ann", not "with Me").
        const MsgHandle *handle = SmsCommon::participant(session, item);
        const QString name = sender.outgoing && handle
            ? (handle->displayName.isEmpty() ? handle->address : handle->displayName)
            : sender.name;
        return out + line(SmsCommon::noticeText(item, name));
    }
    return out + attachments(item, sender, imageDir);
}

QString SmsData2HTML::attachments(const MsgItem *item, const Sender &sender,
                                  const QString &imageDir)
{
    QString out;
    // The placeholders the message store puts where an attachment stands are not text to show.
    QString text = item->text;
    text.remove(kAttachmentPlaceholder);
    bool textPending = !text.isEmpty();
    for (const MsgAttachment *attachment : item->attachments) {
        if (!attachment)
            continue;
        const SmsCommon::AttachmentClass kind = SmsCommon::attachmentClass(attachment);
        if (kind != SmsCommon::PlainText && textPending) {
            out += textBubble(text, QString(), sender);
            textPending = false;
        }
        switch (kind) {
        case SmsCommon::PlainText: {
            QString body = QString::fromUtf8(attachment->data);
            if (body.isEmpty())
                body = item->fallbackText;
            out += textBubble(textPending ? text : QString(), body, sender);
            textPending = false;
            break;
        }
        case SmsCommon::AmrAudio: {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImage(imageDir + QLatin1String("sms_audio.png")).save(&buffer, "PNG");
            const QString name = nextPictureName();
            QFile picture(imageDir + name);
            if (picture.open(QIODevice::WriteOnly))
                picture.write(bytes);
            out += imageBubble(QLatin1String("image/") + name, tr("Audio Message.amr"), sender);
            break;
        }
        case SmsCommon::Location: {
            const QString caption = SmsCommon::readLocation(attachment->localPath);
            const QString name = nextPictureName();
            QFile::copy(imageDir + QLatin1String("sms_map.png"), imageDir + name);
            out += imageBubble(QLatin1String("image/") + name, caption, sender);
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
                image.load(imageDir + QLatin1String(picture ? "sms_image.png" : "sms_video.png"));
                if (!image.isNull())
                    caption = QFileInfo(attachment->previewPath).fileName();
            }
            if (image.isNull()) {
                if (!attachment->localPath.isEmpty())
                    out += textBubble(QString(), attachment->localPath + QLatin1Char('\n')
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
            out += imageBubble(QLatin1String("image/") + name, caption, sender);
            break;
        }
        }
    }
    if (textPending)
        out += textBubble(text, QString(), sender);
    return out;
}

QString SmsData2HTML::nextPictureName()
{
    return QStringLiteral("SMS_%1.png").arg(m_pictureCounter++);
}

QString SmsData2HTML::textBubble(const QString &heading, const QString &body,
                                 const Sender &sender) const
{
    QString html = withEmojiPictures(body);
    // The message's own text is the bold heading; its emoji are pictures like the body's.
    if (!heading.isEmpty())
        html = QLatin1String("<span style=\" font-weight:800;\">") + withEmojiPictures(heading)
            + QLatin1String("</span><br />") + html;
    return bubble({QLatin1String("<td class=\"mid-c\" style=\"WORD-BREAK: break-all; "
                                 "WORD-WRAP: break-word\">")
                       + html + QLatin1String("&nbsp;</td>")},
                  false, sender);
}

QString SmsData2HTML::imageBubble(const QString &source, const QString &caption,
                                  const Sender &sender) const
{
    const QString picture = QLatin1String("<img src=\"") + source + QLatin1String("\" />");
    if (caption.trimmed().isEmpty())
        return bubble({picture}, true, sender);
    return bubble({QLatin1String("<td class=\"mid-c\" style=\"WORD-BREAK: break-all; "
                                 "WORD-WRAP: break-word; display:table; overflow:hidden;\">")
                       + picture
                       + QLatin1String("<span style=\"vertical-align:middle;display:table-cell; "
                                       "padding-left:6px;\">")
                       + esc(caption) + QLatin1String("</span>&nbsp;</td>")},
                  false, sender);
}

QString SmsData2HTML::bubble(const QStringList &content, bool bare, const Sender &sender) const
{
    QStringList box;
    box << QStringLiteral("<td valign=\"bottom\">")
        << QStringLiteral("<table class='%1'>").arg(QLatin1String(sender.outgoing ? "sm" : "rm"))
        << QStringLiteral("<tbody><tr><td>")
        << QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"msg-box\">");
    if (bare) {
        box << content;
    } else {
        box << QStringLiteral("<tr><td class=\"top-l\"></td><td class=\"top-c\"></td>"
                              "<td class=\"top-r\"></td></tr>")
            << QStringLiteral("<tr><td class=\"mid-l\"></td>") << content
            << QStringLiteral("<td class=\"mid-r\"></td></tr>")
            << QStringLiteral("<tr><td class=\"bot-l\"></td><td class=\"bot-c\"></td>"
                              "<td class=\"bot-r\"></td></tr>");
    }
    box << QStringLiteral("</table>") << QStringLiteral("</td>")
        << (sender.outgoing && sender.failed
                ? QStringLiteral("<td><img src=\"image/exclamation.png\" /></td>")
                : QString())
        << QStringLiteral("</tr></tbody>") << QStringLiteral("</table>") << QStringLiteral("</td>");

    QStringList user;
    user << QStringLiteral("<td valign=\"bottom\">")
         << QLatin1String("<div class=\"user\" title=\"") + esc(sender.name) + QLatin1String("\">")
         << QLatin1String("<div><img src=\"image/") + esc(sender.avatar)
                + QLatin1String("\"></img></div>")
         << esc(sender.name) << QStringLiteral("</div></td>");

    QString out;
    if (sender.outgoing && sender.iMessage)
        out = QStringLiteral("<div class=\"main-right-imsg\">");
    else if (sender.outgoing)
        out = QStringLiteral("<div class=\"main-right\">");
    else
        out = QStringLiteral("<div class=\"main-left\">");
    out += QLatin1String("<table><tr>");
    const QString userCell = user.join(QLatin1Char('\n'));
    const QString boxCell = box.join(QLatin1Char('\n'));
    out += sender.outgoing ? boxCell + userCell : userCell + boxCell;
    return out + QLatin1String("</table></tr>") + QLatin1String("</div>");
}
