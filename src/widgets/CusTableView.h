#pragma once

#include <QTableView>

// The program's standard table: whole-row single selection, stretched
// columns, alternating rows, 33 px header and rows. The style sheet draws it
// by its tableStyle property ("qc" unless changed below).
class CusTableView : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CusTableView)

public:
    explicit CusTableView(QWidget *parent = nullptr);

    void setFixedColumnWidth(int column, int width);
    void setNoScrollBarStyle();
    void setNoBorderStyle();

private:
    void setTableStyle(const char *value);
};
