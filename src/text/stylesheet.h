#pragma once

#include <QString>

#include <cstddef>

// A page's style sheet written from a table of rules, one "selector{declarations}" each.
class StyleSheet
{
public:
    struct Rule
    {
        const char *selector;
        const char *declarations;
    };

    template <std::size_t N>
    static QString build(const Rule (&rules)[N], const QString &beforeClose = QString())
    {
        return build(rules, N, beforeClose);
    }

private:
    static QString build(const Rule *rules, std::size_t count, const QString &beforeClose);
};
