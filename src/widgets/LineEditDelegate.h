#pragma once

#include <QStyledItemDelegate>

// Edits a table cell as text under the regular expression the model gives
// for that cell in Qt::UserRole. Only a text the pattern accepts reaches the
// model, as edit data and then as display data.
class LineEditDelegate : public QStyledItemDelegate
{
    Q_DISABLE_COPY_MOVE(LineEditDelegate)

public:
    explicit LineEditDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
