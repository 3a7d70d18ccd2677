#pragma once

#include "cidataexporter.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <memory>

class TextFile;

// One UTF-8 HTML page per export, framed by a fixed head with the translator's style sheet;
// the images it refers to live in the folder "image" beside it.
class PDEXPORT_EXPORT CHtmlExporter : public CIDataExporter
{
public:
    static const QString HTML_IMG_FOLDER;
    static const QString DELETE_FLAG_IMG;

    CHtmlExporter();
    ~CHtmlExporter() override;

    // The text placed in the page head; call before initExporter.
    void setStyle(const QString &style);

    bool exportData(const QString &text, QString &out) override;
    using CIDataExporter::exportData;
    bool exportDepends(const QImage &image, const QString &name) override;
    bool exportDepends(const QByteArray &data, const QString &name) override;
    bool exportDepends(const QString &srcPath, const QString &name) override;

    // Whether the image folder already holds an entry of that name, from this export or an
    // earlier one into the same folder.
    bool dependsExists(const QString &name) const;

    // Copies a picture of the application's Resource/Emoji_files folder into the target.
    static void exportFlagImage(CIDataExporter *target, const QString &imageName,
                                const QString &destName);
    static void exportDeleteFlagImage(CIDataExporter *target);

    // Whether attachments a browser cannot show are converted for the page; written is the
    // folder given to the export and placed where it is moved once written (a staged export;
    // empty: it stays), from where the page links files outside it.
    void setMedia(bool convert, const QString &written, const QString &placed);
    bool convertMedia() const { return m_convertMedia; }
    // The image folder, made when missing; empty when it cannot be made.
    QString mediaFolder();
    // The page's folder as written, and as placed once moved.
    QString pageFolder() const;
    QString placedPageFolder() const;

private:
    bool openExporter(const QDir &folder) override;
    bool closeExporter(bool ok) override;

    bool ensureImageFolder();

    QString m_style;
    std::unique_ptr<TextFile> m_text;
    QDir m_imageFolder;
    QMap<QString, int> m_nameCounters;
    QDir m_folder;
    bool m_convertMedia = true;
    QString m_writtenBase;
    QString m_placedBase;
};
