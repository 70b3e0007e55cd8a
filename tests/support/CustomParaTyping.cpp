/*
 * Helpers for tests: one builds a custom parameter from plain values, the other types a result
 * into a table through the cell's real editor.
 */
#include "CustomParaTyping.h"

#include "sample/ParaTableColumns.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

CustomParaInfo customPara(int id, const QString &name, const QString &unit, const QMap<int, QString> &ranges)
{
    CustomParaInfo para;
    para.ID = id;
    para.ParaName = name;
    para.ParaUnit = unit;
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
        CusParaRangeInfo range;
        range.CusParaId = id;
        range.RefGroupId = it.key();
        // "5|10" gives Lower "5" and Upper "10"; without a bar Upper stays empty.
        range.Lower = it.value().section('|', 0, 0);
        range.Upper = it.value().section('|', 1, 1);
        para.Ranges << range;
    }
    return para;
}

void typeCustomResult(QTableView *view, int row, const QString &text, bool commit)
{
    const QModelIndex index = view->model()->index(row, PARA_COLUMN_RESULT);
    view->setCurrentIndex(index);
    view->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
    // A failure here returns from this helper but not from the calling test function, which runs
    // on.
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // The editor stays open with the text uncommitted.
    if (!commit)
        return;
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the typed text on its next turn of the event loop.
    QCoreApplication::processEvents();
}
