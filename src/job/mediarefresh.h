#pragma once

#include "pdexport_global.h"

#include <QString>

// The media folder a read fills, made afresh: an earlier one is moved aside first, so the
// files of this read get the names a first read gives them (one copy of each, never
// "name (2)"). Finished, the earlier files whose names the read did not write come back
// (files a person put there among them) and the others go; restored, the earlier folder is
// back as it was.
class PDEXPORT_EXPORT MediaRefresh
{
public:
    explicit MediaRefresh(const QString &folder);
    // Restores unless finished.
    ~MediaRefresh();
    MediaRefresh(const MediaRefresh &) = delete;
    MediaRefresh &operator=(const MediaRefresh &) = delete;

    // Moves the earlier folder aside; false, with the problem, when it cannot.
    bool begin();
    void finish();
    void restore();
    const QString &problem() const { return m_problem; }

private:
    QString m_folder;
    QString m_aside;      // the hidden folder holding the earlier one
    QString m_problem;
    bool m_existed = false;
    bool m_open = false;
};
