#pragma once

#include <QModelIndexList>
#include <QTableView>

// A table whose rows can be multi-selected while Ctrl is held (when switched
// on). While Ctrl is down the view is silent; on release it reports the whole
// selection once. It handles no other key.
class CusMutiSelectTableView : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CusMutiSelectTableView)

public:
    explicit CusMutiSelectTableView(QWidget *parent = nullptr);

    void setMutiSelect(bool on);
    bool isMutiSelect() const { return m_mutiSelect; }

signals:
    void itemClickedSignal(QModelIndex index);
    void selectedIndex(QModelIndexList indexLst);

public slots:
    void itemClicked(QModelIndex index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool m_mutiSelect = false;
};
