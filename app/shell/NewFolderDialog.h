#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the name of a new folder to move a notebook into: "Move" or "Cancel".
class NewFolderDialog : public QDialog {
    Q_OBJECT

public:
    explicit NewFolderDialog(QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    // The name as typed.
    QString folderName() const;

private:
    QLineEdit* m_name;
};
