#pragma once

#include "qc/QcBaseContentWgt.h"

#include <QString>
#include <QVector>

#include <memory>

class QLineEdit;

namespace Ui {
class QcXbSetupWnd;
}

// The X-B QC Setup tab: the X-B targets and limits of MCV, MCH and MCHC,
// kept in the settings file in the base units and shown in the units in
// use. The page's Save stores what was typed; Default puts back the factory
// values, and is offered only while no X-B run is stored.
class QcXbSetupWnd : public QcBaseContentWgt
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QcXbSetupWnd)

public:
    explicit QcXbSetupWnd(QWidget *parent = nullptr);
    ~QcXbSetupWnd() override;

    void updateWindow() override;
    void updateBtnState() override;

    // Fills the six edits from the settings file.
    void loadValues();
    // Every row needs a target and a limit; the limit must be a number above
    // 0 and below the target. Tells the operator what is wrong.
    bool checkInput();
    // The page's Save: stores the typed values in the base units.
    void saveSettings();
    // The page's Default: shows and stores the factory values.
    void restoreDefaults();

public slots:
    // An edit by the operator: Save becomes usable.
    void dataChanged(const QString &text);

private:
    // Shows target and limit of row i, given in the base unit.
    void showValues(int i, double target, double limit);

    std::unique_ptr<Ui::QcXbSetupWnd> m_form;
    QVector<QLineEdit *> m_targetEdits; // MCV, MCH, MCHC
    QVector<QLineEdit *> m_limitEdits;
    bool m_runsRead = false; // whether the last refresh read the stored X-B runs
};
