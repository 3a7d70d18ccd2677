#include "cwhatsapp2htmltranslate.h"

#include "chatmessageparts.h"
#include "text/filledtext.h"
#include "text/htmltext.h"
#include "output/chtmlexporter.h"
#include "recordcells.h"
#include "text/stylesheet.h"
#include "text/textappender.h"
#include "media/mediabatch.h"
#include "media/mediamarkup.h"
#include "text/textlinks.h"

#include "host/ccommonutils.h"
#include "host/nxcurlwrapper.h"
#include "host/prdata.h"
#include "host/prwhatsappitem.h"
#include "host/utils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

// %1 stands for the page's image folder.
static const StyleSheet::Rule PAGE_STYLE[] = {
    {"html, div, body, p, form, img, h1, h2, input", "margin:0 auto; padding:0; font:14px/160% Arial, Helvetica, sans-serif; color:#575757;"},
    {"img, input", "border:none;"},
    {"#wrap", "width:500px; background:#fff;"},
    {"h1", "color:#333333; font-size:32px; font-weight:bold; text-align:center; padding-top:10px;"},
    {"h2", "color:#333333; font-size:14px; font-weight:bold; padding-bottom:0px; padding-top:10px;"},
    {".main", "overflow:hidden; clear:both;"},
    {".main p", "color:#333333; text-align:center; font-size:14px; padding-top:10px; clear:both;"},
    {".main .cid", "color:#2F85D0; padding-left:20px; text-align:left; font-size:14px;"},
    {".main-left", "float:left; padding-top:10px; padding-bottom:20px; vertical-align:center; clear:both;"},
    {".main-right", "float:right; padding-top:10px; padding-bottom:20px; clear:both;"},
    // Bubbles off screen are laid out only once scrolled to, so a page of thousands opens at once.
    {".main-left, .main-right", "content-visibility:auto; contain-intrinsic-size:auto 80px;"},
    {".main-left img", "vertical-align:middle;"},
    {".main-right img", "vertical-align:middle;"},
    {".user", "width: 75px; position: relative; font-size: 11px; text-align: center; text-overflow: ellipsis; overflow: hidden; overflow-x: hidden; overflow-y: hidden; white-space: nowrap;"},
    {".main-left .user", "float:left;"},
    {".main-right .user", "float:right;"},
    {".main-right-imsg .user", "float:right;"},
    {".msg-box .mid-c", "max-width:230px; word-wrap:break-word; word-break:break-all;"},
    {".main-right .top-l", "height:13px; width:14px; background:url(%1/message-top-l.png) no-repeat;"},
    {".main-right .top-c", "background:url(%1/message-top-c.png) repeat-x;"},
    {".main-right .top-r", "width:18px; background:url(%1/message-top-r.png) no-repeat;"},
    {".main-right .mid-l", "background:url(%1/message-middle-l.png) repeat-y;"},
    {".main-right .mid-c", "background:url(%1/message-bg.png) repeat;"},
    {".main-right .mid-r", "background:url(%1/message-middle-r.png) repeat-y;"},
    {".main-right .bot-l", "height:14px; background:url(%1/message-bot-l.png) no-repeat;"},
    {".main-right .bot-c", "background:url(%1/message-bot-c.png) repeat-x;"},
    {".main-right .bot-r", "background:url(%1/message-bot-r.png) no-repeat;"},
    {".main-left .top-l", "height:15px; width:14px; background:url(%1/rmessage-top-l.png) no-repeat;"},
    {".main-left .top-c", "background:url(%1/rmessage-top-c.png) repeat-x;"},
    {".main-left .top-r", "width:18px; background:url(%1/rmessage-top-r.png) no-repeat;"},
    {".main-left .mid-l", "background:url(%1/rmessage-middle-l.png) repeat-y;"},
    {".main-left .mid-c", "background:url(%1/rmessage-bg.png) repeat;"},
    {".main-left .mid-r", "background:url(%1/rmessage-middle-r.png) repeat-y;"},
    {".main-left .bot-l", "height:13px; background:url(%1/rmessage-bot-l.png) no-repeat;"},
    {".main-left .bot-c", "background:url(%1/rmessage-bot-c.png) repeat-x;"},
    {".main-left .bot-r", "background:url(%1/rmessage-bot-r.png) no-repeat;"},
    {".rm", "color:#000;"},
    {".sm", "color:#fff;"},
};

// Copied from the resource folder into the page's image folder before the first chat.
static const char *const PAGE_IMAGES[] = {
    "message-top-l.png", "message-top-c.png", "message-top-r.png",
    "message-middle-l.png", "message-bg.png", "message-middle-r.png",
    "message-bot-l.png", "message-bot-c.png", "message-bot-r.png",
    "rmessage-top-l.png", "rmessage-top-c.png", "rmessage-top-r.png",
    "rmessage-middle-l.png", "rmessage-bg.png", "rmessage-middle-r.png",
    "rmessage-bot-l.png", "rmessage-bot-c.png", "rmessage-bot-r.png",
    "exclamation.png", "del_msg_recv.png", "del_msg_send.png", "broadcast.png",
    "msglike.png", "msgnolike.png", "user-logo.png",
    "audio.png", "video.png", "vcard.png", "location.png", "picture.png", "document.png",
};

// The icon standing for a message's media when no picture of it can be shown.
static const struct {
    MsgType type;
    const char *icon;
} MEDIA_ICONS[] = {
    {MsgPicture, "picture.png"},
    {MsgVideo, "video.png"},
    {MsgAudio, "audio.png"},
    {MsgContactCard, "vcard.png"},
    {MsgLocation, "location.png"},
    {MsgDocument, "document.png"},
};

// A bare file name, because appendBubble writes "image/" in front of it. It has to be listed in
// PAGE_IMAGES too, or the page would refer to a picture that was not copied.
static const QString GENERIC_AVATAR = QStringLiteral("user-logo.png");
// The name the user's own messages show.
static const QString ME = QStringLiteral("Me");

// A bubble cell's fixed lines: before the receive-side deleted mark, and after the middle cell.
static const char BUBBLE_TOP[] =
    "<td valign=\"bottom\">\n"
    "<table class='rm'>\n"
    "<tbody><tr>\n"
    "<td>\n"
    "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"msg-box\">\n"
    "<tr><td class=\"top-l\"></td><td class=\"top-c\"></td><td class=\"top-r\">";
// Continues the middle row after its text cell, then closes the bubble's own table and the cell
// around it. The surrounding row stays open, as the failure and like cells still follow.
static const char BUBBLE_BOTTOM[] =
    "\n<td class=\"mid-r\"></td></tr>\n"
    "<tr><td class=\"bot-l\"></td><td class=\"bot-c\"></td><td class=\"bot-r\"></td></tr></table>\n"
    "</td>\n";
static const int AVATAR_SIZE = 50;
// The longest side of a message picture in pixels; smaller pictures keep their size.
static const int PICTURE_SIZE = 250;

static QString tr(const char *text)
{
    return QCoreApplication::translate("DataExport", text);
}

CWhatsapp2HtmlTranslate::CWhatsapp2HtmlTranslate(PRData *data)
    : CWhatsappTranslate(data)
{
}

// One arg call fills in the folder everywhere, since QString::arg replaces each occurrence of the
// lowest-numbered marker. A literal percent sign directly before a digit in PAGE_STYLE would be
// taken for a marker; "160% Arial" is fine because a space follows.
QString CWhatsapp2HtmlTranslate::smsStyle() const
{
    return StyleSheet::build(PAGE_STYLE).arg(CHtmlExporter::HTML_IMG_FOLDER);
}

// Writes nothing yet. The base class returns after this call when there are no chats, so an empty
// export stores no images and opens no div.
bool CWhatsapp2HtmlTranslate::translateHeader(CIDataExporter *, const QString &title)
{
    m_title = title;
    return true;
}

bool CWhatsapp2HtmlTranslate::translateDataBefore(CIDataExporter *target)
{
    for (const char *image : PAGE_IMAGES)
        CHtmlExporter::exportFlagImage(target, QLatin1String(image), QLatin1String(image));
    // The title is encoded before it is put in, so markup characters in it show as text. The
    // "wrap" div stays open for the chats and is closed by translateDataAfter.
    return target->exportData(QStringLiteral("<div id=\"wrap\"><div id=\"top\"><h1>%1</h1></div>")
                                  .arg(Utils::htmlEncode(m_title)));
}

bool CWhatsapp2HtmlTranslate::translateDataAfter(CIDataExporter *target)
{
    return target->exportData(QStringLiteral("</div>"));
}

bool CWhatsapp2HtmlTranslate::translateDataItem(CIDataExporter *target, PRWhatsappItem *item)
{
    const bool deleted = item->flag(PRAbstractItem::Deleted);
    const bool partial = item->flag(PRAbstractItem::PartlyMarked);

    QString picture = item->value(5);
    if (picture.startsWith(QLatin1String("http"))) {
        NxCurlWrapper downloader;
        picture = PRData::onDowmloadThumbnail(downloader, picture, QStringLiteral("jpg"));
    }
    if (!picture.isEmpty() && QFileInfo(picture).isFile())
        transMemberThumb(picture, target);
    else
        picture = GENERIC_AVATAR;

    QString phone = item->value(2);
    phone.replace(QLatin1Char(','), QLatin1String(", "));
    const QStringList heading = {
        Utils::htmlEncode(tr("Chat: %1").arg(item->value(0))),
        Utils::htmlEncode(tr("Name: %1").arg(item->value(1))),
        Utils::htmlEncode(tr("Phone: %1").arg(phone)),
    };
    const QString rule(48, QLatin1Char('-'));
    const FilledText date(tr("Date: %1"));
    const QString &chatName = RecordCells::cell(item, 0);

    const QList<PRWhatsappMsg *> &messages = item->detailContent()->messages();
    // The chat's attachments are prepared side by side before its bubbles are written.
    auto *page = dynamic_cast<CHtmlExporter *>(target);
    MediaEntry::Options mediaOptions;
    mediaOptions.convert = page && page->convertMedia();
    MediaBatch media(mediaOptions);
    QHash<const PRWhatsappMsg *, int> mediaIndex;
    const QString mediaFolder = page ? page->mediaFolder() : QString();
    QSet<QString> taken;
    for (const PRWhatsappMsg *msg : messages) {
        if (mediaFolder.isEmpty() || (partial && !msg->isChecked()) || !usesMediaEntry(msg))
            continue;
        // Listed once a chat, and only for a chat with media.
        if (mediaIndex.isEmpty())
            taken = MediaBatch::takenStems(mediaFolder);
        mediaIndex.insert(msg, media.add(msg->media(), mediaFolder,
                                         MediaBatch::freeStem(taken, QStringLiteral("media_"), m_mediaCounter)));
    }
    media.run();
    const MediaMarkup::Place place{page ? page->pageFolder() : QString(), page ? page->placedPageFolder() : QString()};
    QString block;
    // About what a message's bubble takes, so the block is seldom grown.
    block.reserve(1024 + messages.size() * 1024);
    block += QLatin1String("<div class=\"main\"><h2>");
    block += heading.join(QLatin1String("&nbsp;&nbsp;"));
    block += QLatin1String("</h2>");
    block += rule;
    HtmlText::appendEncoded(block, target->getExportType());
    block += rule;
    for (const PRWhatsappMsg *msg : messages) {
        if (partial && !msg->isChecked())
            continue;
        block += QLatin1String("<p>");
        date.appendEncoded(block, CCommonUtils::datetimeToMinute(msg->msgDate(), true));
        block += QLatin1String("</p>");
        if (msg->type() == MsgGroupEvent) {
            block += QLatin1String("<p>");
            HtmlText::appendEncoded(block, msg->content());
            block += QLatin1String("</p>");
            continue;
        }
        const auto prepared = mediaIndex.constFind(msg);
        const QString info = prepared != mediaIndex.constEnd()
            ? MediaMarkup::html(media.result(prepared.value()), place, PICTURE_SIZE)
            : getInfoImg(target, msg);
        if (!msg->content().isEmpty() || !info.isEmpty())
            appendBubble(block, msg, info, deleted, picture, chatName);
    }
    block += QLatin1String("</div>");
    return target->exportData(block);
}

// Takes a local path and returns a bare image name through the same parameter. A picture that
// can't be loaded or stored gives the generic avatar, so the caller has no failure to handle.
void CWhatsapp2HtmlTranslate::transMemberThumb(QString &picturePath, CIDataExporter *target)
{
    QImage loaded;
    if (!loaded.load(picturePath)) {
        picturePath = GENERIC_AVATAR;
        return;
    }
    // Every avatar becomes a whole 50 x 50 circle, also one smaller than that, and paletted
    // pictures are painted in true colour.
    const QImage copy = loaded.size() == QSize(AVATAR_SIZE, AVATAR_SIZE)
        ? loaded
        : loaded.scaled(AVATAR_SIZE, AVATAR_SIZE, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The painter works on this image while copy stays the unchanged source: QImage shares its
    // pixels only until one side is written to.
    QImage image = copy.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // QRect counts both corner points as inside, so (0, 0) to (49, 49) is 50 pixels wide and
        // high.
        const QRect rect(QPoint(0, 0), QPoint(AVATAR_SIZE - 1, AVATAR_SIZE - 1));
        QPainter painter(&image);
        // The image still holds the square picture, so it is blanked before the clip is set.
        // Without this the corners outside the circle would keep showing the picture.
        painter.fillRect(rect, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addEllipse(rect);
        painter.setClipPath(clip);
        painter.drawImage(rect, copy);
    }
    QString name;
    picturePath = ChatMessageParts::storePng(target, image, m_imageCounter, name)
        ? name
        : GENERIC_AVATAR;
}

bool CWhatsapp2HtmlTranslate::usesMediaEntry(const PRWhatsappMsg *msg)
{
    const int type = msg->type();
    return (type == MsgPicture || type == MsgVideo || type == MsgAudio) && !msg->isReadThumbFileData()
        && !msg->media().isEmpty() && QFileInfo(msg->media()).isFile();
}

QString CWhatsapp2HtmlTranslate::getInfoImg(CIDataExporter *target, const PRWhatsappMsg *msg)
{
    static const QString folder = CHtmlExporter::HTML_IMG_FOLDER + QLatin1Char('/');
    QImage image;
    if (ChatMessageParts::loadImage(msg, image)) {
        if (image.width() > PICTURE_SIZE || image.height() > PICTURE_SIZE)
            image = image.scaled(PICTURE_SIZE, PICTURE_SIZE, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
        QString name;
        ChatMessageParts::storePng(target, image, m_imageCounter, name);
        return QStringLiteral("<img src=\"%1\" />").arg(folder + name);
    }
    for (const auto &row : MEDIA_ICONS) {
        if (row.type == msg->type())
            return QStringLiteral("<img src=\"%1\" />").arg(folder + QLatin1String(row.icon));
    }
    return QString();
}

void CWhatsapp2HtmlTranslate::appendBubble(QString &html, const PRWhatsappMsg *msg,
                                           const QString &info, bool deleted,
                                           const QString &picture, const QString &chatName)
{
    const bool fromMe = msg->isFromMe();
    const bool failed = !msg->isSentDone();
    const QString &name = fromMe ? ME
        : msg->member().isEmpty() ? chatName
                                  : msg->member();

    const QString likeCount = msg->isDrawLike() && msg->getLikeCount() != 0
        ? QString::number(msg->getLikeCount())
        : QString();
    TextAppender row(html);

    const auto appendLikeCell = [&] {
        row << "<td align=\"center\"><img src=\"image/";
        row << (msg->getLikeType() != 0 ? QLatin1String("msglike") : QLatin1String("msgnolike"));
        row << ".png\" />";
        if (msg->getLikeCount() != 0) {
            row << "<br /><font color=\"#000000\">";
            row << likeCount;
            row << "</font>";
        }
        row << "</td>";
    };
    const auto appendUserCell = [&] {
        row << "<td valign=\"bottom\">\n<div class=\"user\" title=\"";
        row.escaped<Dialects::htmlAttribute>(name);
        row << "\">\n<div><img src=\"image/";
        row << (fromMe ? GENERIC_AVATAR : picture);
        row << "\"></img></div>\n";
        row.escaped<Dialects::htmlText>(name);
        row << "\n</div></td>";
    };
    const auto appendBubbleCell = [&] {
        row << BUBBLE_TOP;
        if (!fromMe && deleted)
            row << "\n<img src='image/del_msg_recv.png' style='top:3px;left:0px; position:relative;' />";
        row << "\n</td></tr>\n<tr><td class=\"mid-l\"></td>\n";
        if (info.isEmpty()) {
            row << "<td class=\"mid-c\">";
        } else {
            row << "<td class=\"mid-c\"><table><tr><td>";
            row << info;
            row << "</td><td>";
        }
        // Its addresses as links, its line breaks kept.
        TextLinks::write(row, msg->content());
        row << (info.isEmpty() ? QLatin1String("&nbsp;</td>")
                               : QLatin1String("&nbsp;</td></tr></table></td>"));
        row << BUBBLE_BOTTOM;
        row << (failed ? QLatin1String("<td><img src=\"image/exclamation.png\" /></td>")
                       : QLatin1String("<td></td>"));
        if (!fromMe && msg->isDrawLike()) {
            row << "\n";
            appendLikeCell();
        }
        row << "\n</tr></tbody>\n</table>\n</td>";
    };

    if (fromMe) {
        row << "<div class=\"main-right\">";
        if (deleted)
            row << "<img src='image/del_msg_send.png' style='top:20px;left:5px; position:relative;' />";
        if (msg->isBroadcast()) {
            row << (deleted
                ? QLatin1String("<img src='image/broadcast.png' style='top:20px;left:10px; position:relative;' />")
                : QLatin1String("<img src='image/broadcast.png' style='top:20px;left:5px; position:relative;' />"));
        }
        row << "<table><tr>";
        if (msg->isDrawLike())
            appendLikeCell();
        appendBubbleCell();
        appendUserCell();
    } else {
        row << "<div class=\"main-left\"><table><tr>";
        appendUserCell();
        appendBubbleCell();
    }
    row << "</table></tr></div>";
}
