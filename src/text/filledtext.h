#pragma once

#include <QString>

// A translated text with a "%1", filled as QString::arg fills it and written into a page:
// a text with a single plain "%1" is cut there once rather than filled per use.
class FilledText
{
public:
    explicit FilledText(const QString &pattern);

    // Appends the text filled with value, encoded as Utils::htmlEncode encodes it.
    void appendEncoded(QString &out, const QString &value) const;

private:
    QString m_pattern;
    QString m_before;
    QString m_after;
    bool m_cut = false;
};
