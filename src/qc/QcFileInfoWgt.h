#pragma once

#include <QWidget>

#include <memory>

class QcBaseData;

namespace Ui {
class QcFileInfoWgt;
}

// The file strip at the top of the L-J windows: a combo box of the L-J file
// numbers and the current file's lot number, mode, level, sample ID and
// expiry date, the date red from its day on. It keeps nothing of its own:
// it shows the hub's list and current file at each updateFileInfo, and hands
// the operator's pick to the hub, which makes it current and has the
// visible window refreshed.
class QcFileInfoWgt : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcFileInfoWgt)

public:
    QcFileInfoWgt(QcBaseData *data, QWidget *parent = nullptr);
    ~QcFileInfoWgt() override;

    // Refills the combo box (without a selection signal) and the labels from
    // the hub; empty when there is no file.
    void updateFileInfo();
    // Empties the combo box (without a selection signal) and the labels.
    void clearFileInfo();

private slots:
    void on_cbbFileNo_currentIndexChanged(const QString &text);

private:
    std::unique_ptr<Ui::QcFileInfoWgt> m_ui;
    QcBaseData *m_data = nullptr; // the page's hub; not owned
};
