/*
 * Cuts a pattern at its placeholder once, so that each later fill only appends three encoded
 * pieces; other patterns are filled by arg every time.
 */
#include "filledtext.h"

#include "htmltext.h"

FilledText::FilledText(const QString &pattern)
    : m_pattern(pattern)
{
    // Any other "%" could be a placeholder of its own ("%L1", "%12", "%2"): left to arg.
    const int at = pattern.indexOf(QLatin1Char('%'));
    if (at < 0 || pattern.indexOf(QLatin1Char('%'), at + 1) >= 0)
        return;
    if (at + 1 >= pattern.size() || pattern.at(at + 1) != QLatin1Char('1'))
        return;
    if (at + 2 < pattern.size() && pattern.at(at + 2).digitValue() >= 0)
        return;
    // "Hi %1!" is cut into "Hi " and "!".
    m_before = pattern.left(at);
    m_after = pattern.mid(at + 2);
    m_cut = true;
}

void FilledText::appendEncoded(QString &out, const QString &value) const
{
    if (!m_cut) {
        HtmlText::appendEncoded(out, m_pattern.arg(value));
        return;
    }
    // Encoding works unit by unit, so the pieces give what the filled whole would.
    HtmlText::appendEncoded(out, m_before);
    HtmlText::appendEncoded(out, value);
    HtmlText::appendEncoded(out, m_after);
}
