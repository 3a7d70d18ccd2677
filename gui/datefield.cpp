/*
 * Couples a line edit with a calendar menu, with the edit's text as the single state. Typing and
 * picking a day both change that text, and date() and isValid() parse it afresh on each call. A
 * text that is no day is kept and coloured red, not corrected.
 */
#include "datefield.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QIcon>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Parsing and the calendar's output share this format; if they differed, a picked day would count
// as invalid.
const QString kFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

DateField::DateField(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_calendar(new QToolButton(this))
{
    m_edit->setAccessibleName(name);
    m_edit->setPlaceholderText(tr("yyyy-mm-dd"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setMaxLength(10);
    m_calendar->setText(tr("…"));
    m_calendar->setAccessibleName(tr("%1 calendar").arg(name));
    m_calendar->setToolTip(tr("Pick the day from a calendar"));
    // The desktop's calendar icon where its theme has one; the text otherwise.
    m_calendar->setIcon(QIcon::fromTheme(QStringLiteral("x-office-calendar")));
    m_calendar->setFocusPolicy(Qt::TabFocus);
    connect(m_calendar, &QToolButton::clicked, this, &DateField::showCalendar);
    connect(m_edit, &QLineEdit::textChanged, this, [this]() {
        // A typed text that is not a day shows at once, before the export refuses it.
        QPalette palette = m_edit->palette();
        // The normal colour comes from the default palette, since the edit's own may still hold
        // the red of an earlier text.
        palette.setColor(QPalette::Text, isValid() ? QPalette().color(QPalette::Text) : QColor(0xb0, 0x00, 0x20));
        m_edit->setPalette(palette);
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_calendar);
    setFocusProxy(m_edit);
}

QString DateField::text() const
{
    return m_edit->text().trimmed();
}

bool DateField::isValid() const
{
    // "2024-02-30" fits the pattern but is no day, so it is invalid; blanks alone trim to empty
    // and are valid.
    return text().isEmpty() || date().isValid();
}

QDate DateField::date() const
{
    return QDate::fromString(text(), kFormat);
}

void DateField::showCalendar()
{
    QMenu menu(this);
    auto *calendar = new QCalendarWidget(&menu);
    calendar->setGridVisible(true);
    if (date().isValid())
        calendar->setSelectedDate(date());
    auto *action = new QWidgetAction(&menu);
    action->setDefaultWidget(calendar);
    menu.addAction(action);
    // Enter sends activated and a mouse click sends clicked, so both are connected.
    connect(calendar, &QCalendarWidget::activated, &menu, [this, &menu](const QDate &day) {
        m_edit->setText(day.toString(kFormat));
        menu.close();
    });
    connect(calendar, &QCalendarWidget::clicked, &menu, [this, &menu](const QDate &day) {
        m_edit->setText(day.toString(kFormat));
        menu.close();
    });
    calendar->setFocus();
    // exec() returns once the menu has closed, so the local menu outlives the lambdas that refer
    // to it.
    menu.exec(m_calendar->mapToGlobal(QPoint(0, m_calendar->height())));
}
