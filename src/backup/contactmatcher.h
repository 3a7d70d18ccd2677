#pragma once

#include "pdexport_global.h"

#include <QHash>
#include <QString>
#include <QVector>

class IosContact;

// Finds the contact a phone number or an e-mail address belongs to. E-mail addresses match
// without regard to case. Phone numbers match on their digits, formatting dropped: equal
// digits match; a number written internationally (+ or 00) matches a national one when it
// ends with the national digits (a leading trunk 0 removed) and is one to three digits longer,
// the country code; numbers under five digits (short codes) match only when equal.
// When several contacts share a number, the first one added wins.
class PDEXPORT_EXPORT ContactMatcher
{
public:
    void add(const IosContact &contact);
    void addAddress(const QString &address, const QString &name);
    bool isEmpty() const { return m_emails.isEmpty() && m_phones.isEmpty(); }

    // The matching contact's name, else an empty string.
    QString nameFor(const QString &address) const;

    // The name a list shows: given, middle and family names, else the nickname, else the company.
    static QString displayName(const IosContact &contact);
    static bool isEmailAddress(const QString &address);
    // The digits of a number; international is set for a leading + or 00 (then dropped).
    static QString phoneDigits(const QString &number, bool *international = nullptr);
    static bool samePhone(const QString &a, const QString &b);

private:
    struct Phone {
        QString digits;
        bool international;
        QString name;
    };
    static bool sameDigits(const QString &a, bool aInternational, const QString &b,
                           bool bInternational);
    static QString bucket(const QString &digits);

    QHash<QString, QString> m_emails;
    QHash<QString, QVector<Phone>> m_phones;
};
