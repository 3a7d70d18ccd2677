#pragma once

#include "dialect.h"

#include <QLatin1String>
#include <QStringView>

// The web and mail addresses in a text placed in a page: an address starting "http://",
// "https://" or "mailto:" (in any case) becomes a link; no other scheme ever does, so a
// "javascript:" text stays text. An address runs to the first space, control character, quote
// or angle bracket, without the punctuation that ends a sentence after it.
class TextLinks
{
public:
    struct Address {
        qsizetype start = -1;   // -1: none
        qsizetype length = 0;
    };
    // The first address in text at or after from.
    static Address find(QStringView text, qsizetype from = 0);

    // Writes text as element content: each address as <a href="…" rel="noopener">, its text
    // escaped; the text between the addresses through plain(QStringView).
    template <typename Out, typename Plain>
    static void write(Out &out, QStringView text, Plain &&plain)
    {
        qsizetype done = 0;
        for (Address address = find(text); address.start >= 0; address = find(text, done)) {
            if (address.start > done)
                plain(text.mid(done, address.start - done));
            const QStringView link = text.mid(address.start, address.length);
            out << QLatin1String("<a href=\"");
            out.template escaped<Dialects::htmlAttribute>(link);
            out << QLatin1String("\" rel=\"noopener\">");
            out.template escaped<Dialects::htmlText>(link);
            out << QLatin1String("</a>");
            done = address.start + address.length;
        }
        if (done < text.size())
            plain(text.mid(done));
    }
    // The same, the text between the addresses in Dialects::htmlLines (each line break a <br />).
    template <typename Out>
    static void write(Out &out, QStringView text)
    {
        write(out, text, [&out](QStringView piece) { out.template escaped<Dialects::htmlLines>(piece); });
    }
};
