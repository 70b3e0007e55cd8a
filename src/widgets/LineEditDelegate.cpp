#include "widgets/LineEditDelegate.h"

#include "widgets/LineEditHelpers.h"

#include <QLineEdit>

LineEditDelegate::LineEditDelegate(QObject *parent) : QStyledItemDelegate(parent) { }

QWidget *LineEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    // Square corners; the fixed height of the application's line edits is
    // lifted so that the editor covers the cell whatever the row height.
    edit->setStyleSheet("border-radius:0px; min-height:0px; max-height:16777213px;");
    setRegExpValidator(edit, index.data(Qt::UserRole).toString());
    return edit;
}

void LineEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void LineEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    // Leaving the cell commits the editor even when its text is still
    // incomplete (an emptied cell); the cell then keeps its old text.
    if (!edit || !edit->hasAcceptableInput())
        return;
    const QString text = edit->text();
    model->setData(index, text, Qt::EditRole);
    model->setData(index, text, Qt::DisplayRole);
}

void LineEditDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
