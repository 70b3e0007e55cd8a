#pragma once

#include "common/SampleRecords.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

class QTableWidget;
class SampleResultModel;

namespace Ui {
class ParaResultPanel;
}

// The complete blood count of one stored sample: the result table, the WBC,
// RBC and PLT histograms, the DIFF and BASO scattergrams (drawn from their
// points or shown as the pictures that came with the result) and the WBC,
// RBC and PLT messages of the flag-warning rules. Result edits are stored
// through it; they change the table at once, the charts and messages at the
// next load.
class ParaResultPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ParaResultPanel)

public:
    explicit ParaResultPanel(QWidget *parent = nullptr);
    ~ParaResultPanel() override;

    // Shows the sample with that E_Sample Id; refGroup gives the ranges,
    // testMode is the sample's BloodPattern.
    void loadSample(int sampleId, int refGroup, int testMode);
    void clear();

    // The loaded result's state text; false when nothing is loaded.
    bool valueFlag(QString &out) const;
    // All 29 rows of the loaded result (empty when nothing is loaded).
    QVector<ResultItemInfo> resultItems() const;
    bool copyResultItems(QVector<ResultItemInfo> &out) const;

    // Store an edit or restore the values from before the first edit (see
    // SampleResultModel); false tells the caller to report the failure.
    bool saveEdit(SampleParameter &edited, int refGroup);
    bool restoreOriginal(int refGroup);

    SampleResultModel *model() const { return m_model; }

private:
    void initUi();
    void showHistogram(int type, const SampleResultData &result);
    void showScattergrams(const SampleResultData &result);
    void showMessages(const QStringList &wbc, const QStringList &rbc, const QStringList &plt);
    static void fillMessages(QTableWidget *table, const QStringList &names);

    std::unique_ptr<Ui::ParaResultPanel> m_ui;
    SampleResultModel *m_model = nullptr;
};
