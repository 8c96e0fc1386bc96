#include "shell/NewFolderDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewFolderDialog::NewFolderDialog(QWidget* parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
{
    setWindowTitle(tr("New Folder"));
    m_name->setPlaceholderText(tr("Name"));
    m_name->setAccessibleName(tr("Name"));

    auto* title = new QLabel(tr("New Folder"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* move = buttons->addButton(tr("Move"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    move->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_name);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

QString NewFolderDialog::folderName() const
{
    return m_name->text();
}
