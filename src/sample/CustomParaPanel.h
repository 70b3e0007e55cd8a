#pragma once

#include "common/SampleRecords.h"
#include "widgets/SaveChangesPrompt.h"

#include <QVector>
#include <QWidget>

#include <memory>

class CustomParaModel;

namespace Ui {
class CustomParaPanel;
}

// The custom-parameter results of one sample, typed by the operator and
// stored with the Save button. Showing the panel reloads the remembered
// sample from the database; hiding it with unsaved typing asks whether to
// save.
class CustomParaPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomParaPanel)

public:
    explicit CustomParaPanel(QWidget *parent = nullptr);
    ~CustomParaPanel() override;

    // A sample Id of -1 is ignored.
    void loadSample(int sampleId, int refGroupId);
    void clearSample();
    // The group of the next reload.
    void setRefGroupId(int refGroupId) { m_refGroupId = refGroupId; }
    // With unsaved typing asks "Whether to save changes?"; OK saves, Cancel
    // drops the typing at the next reload. False when the typing could not
    // be stored (it stays).
    bool promptSave();
    // True while results are typed and not stored; a result still being
    // typed into its cell is taken into the row first.
    bool hasUnsavedTyping();
    // The panel's part in a page's save question.
    UnsavedTyping unsavedTyping();

    // The rows of a sample as the panel would show them, read apart from it.
    QVector<CustomParaResultInfo> customParaRows(int sampleId, int refGroupId) const;
    QString alarmFlag(const CustomParaResultInfo &row) const;

    CustomParaModel *model() const { return m_model; }
    int sampleId() const { return m_sampleId; }
    int refGroupId() const { return m_refGroupId; }

public slots:
    void saveBtnClickedSlot();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Saves and tells the operator how it went; the modified flag falls only
    // once the rows are stored.
    void saveAndReport();
    // Stores the rows; the modified flag falls once they are stored.
    bool storeTyping();
    // Ends an open cell editor, taking its text into the row.
    void commitOpenEditor();

    std::unique_ptr<Ui::CustomParaPanel> m_ui;
    CustomParaModel *m_model = nullptr;
    int m_sampleId = -1;
    int m_refGroupId = -1;
};
