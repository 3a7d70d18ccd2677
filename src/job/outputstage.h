#pragma once

#include "pdexport_global.h"

#include <QString>
#include <QStringList>

// Where an export writes, staged: the library writes into a fresh hidden folder inside the real
// output folder, and only a finished export's files are moved into place (each one renamed over
// the file it replaces). A failed or discarded export leaves the folder as it was.
class PDEXPORT_EXPORT OutputStage
{
public:
    enum Kind {
        File,         // OUT is a file
        Folder,       // OUT is a folder the library writes into
        FolderPrefix  // OUT is a folder the library takes as a prefix ending in "/"
    };

    OutputStage(Kind kind, const QString &target);
    ~OutputStage();
    OutputStage(const OutputStage &) = delete;
    OutputStage &operator=(const OutputStage &) = delete;

    // Makes the output folder and the stage in it. False when the export cannot be staged:
    // the library then writes to the target itself, and problem() may say why it will fail.
    bool prepare();
    bool isStaged() const { return !m_stage.isEmpty(); }
    // The path to hand to the library.
    QString libraryPath() const;
    const QString &target() const { return m_target; }
    bool kindIsFolder() const { return m_kind != File; }
    const QString &folder() const { return m_folder; }
    const QString &stageFolder() const { return m_stage; }

    // The text with the stage's paths put back as the paths of the output they stand for, so
    // that a reason the library gives names the files a person asked for.
    QString shown(const QString &text) const;

    // Whether placing the staged files would replace a file that is there now.
    bool replacesFiles() const;
    bool isEmpty() const;
    // Moves the staged files into place; the files placed are appended to placed.
    bool commit(QStringList *placed = nullptr);
    void discard();

    // The first problem met, in a person's words with the system's reason.
    const QString &problem() const { return m_problem; }

private:
    QStringList stagedFiles() const;

    Kind m_kind;
    QString m_target;
    QString m_folder;
    QString m_stage;
    QString m_problem;
};
