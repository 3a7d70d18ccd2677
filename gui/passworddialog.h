#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

// Asks for the password of an encrypted backup. The text stays in the field only while the
// dialog lives; the window takes it, uses it and forgets it.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(const QString &deviceName, QWidget *parent = nullptr);
    ~PasswordDialog() override;

    QString password() const;
    // Says why the last password did not open the backup, and empties the field for another.
    void setProblem(const QString &problem);

private:
    QLineEdit *m_password;
    QLabel *m_problem;
};
