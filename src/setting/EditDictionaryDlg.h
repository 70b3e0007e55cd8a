#pragma once

#include "common/SetupRecords.h"
#include "widgets/ComDialog.h"

#include <memory>

class DictionaryModel;

namespace Ui {
class EditDictionaryDlg;
}

// Creates or edits one dictionary entry of the category the model shows:
// name, shortcut code and digital code, trimmed. Within a category a name may
// not equal another entry's name or code, and a code not another entry's
// code. The dialog stays open after a refused or failed save.
class EditDictionaryDlg : public ComDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditDictionaryDlg)

public:
    enum Mode : int {
        NewEntry = 0,
        EditEntry = 1,
    };

    EditDictionaryDlg(int mode, DictionaryModel *model, QWidget *parent = nullptr);
    ~EditDictionaryDlg() override;

    // The entry edited: its texts go into the edits.
    void setInfo(const DictionaryInfo &entry);

private slots:
    void on_btnSave_clicked();
    void on_btnCancel_clicked();

private:
    int m_mode = NewEntry;
    DictionaryModel *m_model = nullptr;
    DictionaryInfo m_entry;
    std::unique_ptr<Ui::EditDictionaryDlg> m_ui;
};
