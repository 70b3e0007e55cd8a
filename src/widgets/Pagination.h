#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class Pagination;
}

// The page navigator under the QC chart and run windows. Pages count from 1;
// page 0 means there is nothing to show. The owner sets the count and the
// page; the navigator reports the page the user moves to.
class Pagination : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Pagination)

public:
    explicit Pagination(QWidget *parent = nullptr);
    ~Pagination() override;

    // Never emits indexChanged. A page outside 1..pageCount is brought to the
    // nearest end; with no pages the page is 0.
    void setPageInfo(int pageCount, int currentPage);
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }

signals:
    void indexChanged(int toIndex);

private slots:
    void on_btnStart_clicked();
    void on_btnPrevious_clicked();
    void on_btnNext_clicked();
    void on_btnEnd_clicked();
    void on_editCurIndex_valueChanged(const QString &text);

private:
    void refresh();
    void moveTo(int page);

    std::unique_ptr<Ui::Pagination> m_ui;
    int m_currentPage = 1;
    int m_pageCount = 0;
};
