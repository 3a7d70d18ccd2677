#include "passworddialog.h"

#include "backup/secretbytes.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(const QString &deviceName, QWidget *parent)
    : QDialog(parent)
    , m_password(new QLineEdit(this))
    , m_problem(new QLabel(this))
{
    setWindowTitle(tr("Backup password"));
    auto *intro = new QLabel(tr("The backup of %1 is encrypted. Its password is the one set when "
                                "\"Encrypt local backup\" was turned on.")
                                 .arg(deviceName.isEmpty() ? tr("this device") : deviceName),
                             this);
    intro->setWordWrap(true);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(tr("Backup password"));
    m_problem->setAccessibleName(tr("Password problem"));
    m_problem->setWordWrap(true);
    m_problem->setVisible(false);
    QPalette warning = m_problem->palette();
    warning.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    m_problem->setPalette(warning);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setAccessibleName(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this]() {
        if (m_ok->isEnabled() && !m_password->text().isEmpty())
            emit passwordEntered();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(tr("&Password:"), m_password);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

PasswordDialog::~PasswordDialog()
{
    // The field's own text goes with it; clear it first so no undo history keeps it.
    m_password->clear();
}

QString PasswordDialog::password() const
{
    return m_password->text();
}

SecretBytes PasswordDialog::takePassword()
{
    QByteArray bytes = m_password->text().toUtf8();
    m_password->clear();
    return SecretBytes::takeFrom(bytes);
}

void PasswordDialog::setBusy(bool busy)
{
    m_password->setEnabled(!busy);
    m_ok->setEnabled(!busy);
    if (busy) {
        m_problem->setText(tr("Checking the password …"));
        m_problem->setVisible(true);
    }
}

void PasswordDialog::setProblem(const QString &problem)
{
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    m_password->clear();
    m_password->setFocus();
}
