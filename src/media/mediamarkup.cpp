/*
 * Turns a prepared Result into the HTML put on the page. html() first settles whether there is
 * anything to show; if not, it writes a link with the size and the reason, otherwise an img, audio
 * or video element by kind. Paths pass through link(), which makes them relative and
 * percent-encoded, and free text through escaped(), so both can stand inside attributes and
 * elements.
 */
#include "mediamarkup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSize>
#include <QUrl>

namespace {

// A player's width: its controls fit in a bubble beside the sender's picture.
constexpr int kAudioWidth = 220;

// A free function has no class to take a translation context from, so it is named here.
QString tr(const char *text)
{
    return QCoreApplication::translate("DataExport", text);
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The size as shown: the file's own, made smaller to fit side; width and height attributes.
QString sizeAttributes(const QSize &size, int side)
{
    // With no known size the browser is given only upper limits and keeps the proportions itself.
    if (!size.isValid() || size.isEmpty())
        return QStringLiteral(" style=\"max-width:%1px; max-height:%1px;\"").arg(side);
    // A picture of 4000 x 3000 at a side of 320 becomes 320 x 240. A very thin one, 10000 x 10,
    // would round to a height of 0, so each side is kept at 1 or more.
    const QSize shown = size.width() > side || size.height() > side
        ? size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
        : size;
    return QStringLiteral(" width=\"%1\" height=\"%2\"").arg(shown.width()).arg(shown.height());
}

// The original's name linked, with its length where it has one.
QString nameLine(const MediaEntry::Result &result, const QString &original)
{
    // original must arrive already encoded by link(); only the visible name is escaped here.
    QString line = QStringLiteral("<a href=\"%1\">%2</a>").arg(original, escaped(QFileInfo(result.original).fileName()));
    if (result.durationMs >= 0)
        line += QStringLiteral(" (%1)").arg(MediaMarkup::durationText(result.durationMs));
    return line;
}

QString noteLine(const QString &note)
{
    return note.isEmpty() ? QString() : QStringLiteral("<br /><span class=\"media-note\">%1</span>").arg(escaped(note));
}

} // namespace

QString MediaMarkup::link(const Place &page, const QString &path)
{
    const QString written = QFileInfo(page.written).absoluteFilePath();
    const QString file = QFileInfo(path).absoluteFilePath();
    // The slash keeps a neighbour such as /out/page2 from counting as inside /out/page.
    const bool inside = file.startsWith(written + QLatin1Char('/'));
    // Files under the written folder are linked from it. Others are linked from the placed folder
    // when one is given: with /home/out as that folder, /home/pics/a.jpg becomes ../pics/a.jpg.
    const QString from = inside || page.placed.isEmpty() ? written : QFileInfo(page.placed).absoluteFilePath();
    const QString relative = QDir(from).relativeFilePath(file);
    // Slashes stay as separators; spaces, quotes and ampersands are encoded, leaving plain ASCII.
    return QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"));
}

QString MediaMarkup::html(const MediaEntry::Result &result, const Place &page, int side)
{
    const QString original = link(page, result.original);
    const QString name = escaped(QFileInfo(result.original).fileName());
    // A problem wins even if shown or poster is set.
    if (!result.problem.isEmpty() || (result.shown.isEmpty() && result.poster.isEmpty())) {
        const QString why = result.problem.isEmpty() ? tr("a browser cannot show it") : result.problem;
        // All texts go in through one arg() call, so a percent sign in a file name or link is not
        // taken for a place marker.
        return QStringLiteral("<a href=\"%1\">%2</a><br />%3<br /><span class=\"media-problem\">%4</span>")
                   .arg(original, name, escaped(sizeText(result.bytes)), escaped(tr("Not shown: %1").arg(why)))
            + noteLine(result.note);
    }
    switch (result.kind) {
    case MediaEntry::Picture:
        return QStringLiteral("<a href=\"%1\"><img src=\"%2\"%3 alt=\"%4\" /></a>")
                   .arg(original, link(page, result.shown), sizeAttributes(result.size, side), name)
            + noteLine(result.note);
    case MediaEntry::Sound:
        // The width goes in before the link: an encoded space, %20, would look like a marker to a
        // later arg().
        return QStringLiteral("<audio controls preload=\"metadata\" style=\"width:%1px;\" src=\"%2\"></audio><br />")
                   .arg(qMin(side, kAudioWidth)).arg(link(page, result.shown))
            + nameLine(result, original) + noteLine(result.note);
    case MediaEntry::Film:
        // A film left unconverted shows its poster, linked to the original.
        if (result.shown.isEmpty()) {
            return QStringLiteral("<a href=\"%1\"><img src=\"%2\"%3 alt=\"%4\" /></a><br />")
                       .arg(original, link(page, result.poster), sizeAttributes(result.size, side), name)
                + nameLine(result, original) + noteLine(result.note);
        }
        return QStringLiteral("<video controls preload=\"metadata\"%1%2 src=\"%3\"></video><br />")
                   .arg(result.poster.isEmpty() ? QString()
                                                : QStringLiteral(" poster=\"%1\"").arg(link(page, result.poster)),
                        sizeAttributes(result.size, side), link(page, result.shown))
            + nameLine(result, original) + noteLine(result.note);
    case MediaEntry::File:
        break;
    }
    return QStringLiteral("<a href=\"%1\">%2</a><br />%3").arg(original, name, escaped(sizeText(result.bytes)))
        + noteLine(result.note);
}

QString MediaMarkup::durationText(qint64 ms)
{
    // Whole seconds counted down, as players show a length.
    const qint64 seconds = qMax<qint64>(0, ms / 1000);
    const QLatin1Char zero('0');
    // 65,000 ms gives 1:05 and 3,725,000 ms gives 1:02:05; the first part is not padded.
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, zero).arg(seconds % 60, 2, 10, zero);
}

QString MediaMarkup::sizeText(qint64 bytes)
{
    const QLocale locale;
    if (bytes < 1000)
        return locale.toString(bytes) + tr(" B");
    // Units change at 1000 but are divided by 1024, so 1000 bytes already count as 0.98 KB.
    double size = bytes / 1024.0;
    if (size < 1000)
        return locale.toString(size, 'g', 2) + tr(" KB");
    size /= 1024;
    if (size < 1000)
        return locale.toString(size, 'g', 2) + tr(" MB");
    return locale.toString(size / 1024, 'g', 2) + tr(" GB");
}
