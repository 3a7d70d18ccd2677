/*
 * Builds an export folder's index page as one HTML string and stores it in one step. write() adds
 * a heading, counts, omissions and links per section, with the texts HTML-escaped; href() makes
 * targets relative to the folder, so links keep working when the folder moves. The string becomes
 * UTF-8 at the end, matching the charset in the head.
 */
#include "startpage.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace {

const char kHead[] = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                     "<style>body{font-family:sans-serif;max-width:48em;margin:2em auto;padding:0 1em}"
                     "h2{margin-top:1.5em}p.left{color:#a33}</style></head><body><h1>%1</h1>\n";

// A relative path as a link: each step percent-encoded, the slashes kept; a folder ends in "/".
QString href(const QDir &root, const QString &target)
{
    QString relative = root.relativeFilePath(target);
    if (QFileInfo(target).isDir())
        relative += QLatin1Char('/');
    return QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"));
}

} // namespace

bool StartPage::write(const QString &folder, const QString &owner, const QList<Section> &sections)
{
    const QDir root(folder);
    QString page = QString::fromLatin1(kHead).arg(QStringLiteral("%1: exported data").arg(owner).toHtmlEscaped());
    for (const Section &section : sections) {
        page += QStringLiteral("<h2>%1</h2>\n").arg(section.title.toHtmlEscaped());
        if (!section.counted.isEmpty())
            page += QStringLiteral("<p>%1</p>\n").arg(section.counted.toHtmlEscaped());
        for (const QString &left : section.left)
            page += QStringLiteral("<p class=\"left\">%1</p>\n").arg(left.toHtmlEscaped());
        page += QStringLiteral("<ul>\n");
        for (const Link &link : section.links) {
            // The two-argument arg() fills both places in one pass, so %20 in an encoded link is
            // not taken for a place marker.
            page += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n")
                        .arg(href(root, link.target).toHtmlEscaped(), link.text.toHtmlEscaped());
        }
        page += QStringLiteral("</ul>\n");
    }
    page += QStringLiteral("</body></html>\n");
    const QByteArray bytes = page.toUtf8();
    QSaveFile file(root.filePath(fileName()));
    // Only commit() puts the file under its final name; if an earlier step fails, QSaveFile
    // discards its temporary file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
