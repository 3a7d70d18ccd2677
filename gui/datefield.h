#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A day typed as yyyy-MM-dd, with a calendar beside it for those who would rather click;
// empty means no limit.
class DateField : public QWidget
{
    Q_OBJECT
public:
    // name is what screen readers call the field ("From").
    DateField(const QString &name, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QToolButton *calendarButton() const { return m_calendar; }
    QString text() const;
    // False when the text is neither empty nor a day as yyyy-MM-dd.
    bool isValid() const;
    // Null when empty or not a day.
    QDate date() const;

private:
    void showCalendar();

    QLineEdit *m_edit;
    QToolButton *m_calendar;
};
