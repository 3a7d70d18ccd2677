#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class SecretBytes;

// Asks for the password of an encrypted backup. OK hands the password over (passwordEntered)
// and the dialog stays, busy, until the window says whether it opened the backup; a wrong one
// is said in the dialog, which then asks again. The field is emptied as the password is taken.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(const QString &deviceName, QWidget *parent = nullptr);
    ~PasswordDialog() override;

    QString password() const;
    // The password as UTF-8 bytes, the field emptied.
    SecretBytes takePassword();
    // Says why the last password did not open the backup, and empties the field for another.
    void setProblem(const QString &problem);
    // While the password is tried: the field and OK wait.
    void setBusy(bool busy);

signals:
    void passwordEntered();

private:
    QLineEdit *m_password;
    QLabel *m_problem;
    QPushButton *m_ok = nullptr;
};
