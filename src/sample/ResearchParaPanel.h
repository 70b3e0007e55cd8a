/*
 * Declares a widget that owns its table model and lends it out through model().
 */
#pragma once

#include <QWidget>

#include <memory>

class ResearchParaModel;

namespace Ui {
class ResearchParaPanel;
}

// The research values of one sample, read-only.
class ResearchParaPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResearchParaPanel)

public:
    explicit ResearchParaPanel(QWidget *parent = nullptr);
    // Defined in the source file, where the Ui class is complete, as unique_ptr needs.
    ~ResearchParaPanel() override;

    void loadSample(int sampleId, int refGroupId);
    void clearSample();

    ResearchParaModel *model() const { return m_model; }

private:
    std::unique_ptr<Ui::ResearchParaPanel> m_ui;
    ResearchParaModel *m_model = nullptr;
};
