/*
 * Takes the operator's input for one L-J file, checks it and hands the finished record to the hub.
 * The parameter index ties the parts together: it is the position in both edit lists, in the
 * target and limit vectors and in the tables of hidden rows. A parameter without a value is an
 * empty field in the dialog and -1 in the vectors. The type has to be set before the record is
 * loaded, since loading depends on it. Saving checks the fields as typed, converts them to base
 * units and closes the dialog only once the hub has stored the file.
 */
#include "qc/QcNewSetupDlg.h"

#include "common/ParaIndex.h"
#include "common/SampleRecords.h"
#include "common/SettingInterface.h"
#include "common/SingletonManager.h"
#include "qc/QcBaseData.h"
#include "widgets/LineEditHelpers.h"
#include "widgets/Messagebox.h"

#include "ui_QcNewSetupDlg.h"

#include <QDate>

namespace {

SettingInterface *settings()
{
    return SingletonManager::instance()->settings();
}

// Every parameter counted valid, for showing a target or a limit.
const QString &allValid()
{
    static const QString flags(STANDARD_PARA_COUNT, QLatin1Char('2'));
    return flags;
}

// The rows a five-part analyzer hides, and those a three-part one hides.
constexpr int FivePartHidden[] = {PARA_MID_NUM, PARA_MID_PER};
constexpr int ThreePartHidden[] = {PARA_MON_NUM, PARA_EOS_NUM, PARA_BAS_NUM, PARA_MON_PER, PARA_EOS_PER, PARA_BAS_PER};

} // namespace

QcNewSetupDlg::QcNewSetupDlg(QcBaseData *data, QWidget *parent)
    : ComDialog(parent), m_ui(new Ui::QcNewSetupDlg), m_data(data)
{
    m_ui->setupUi(this);

    m_ui->levelCbx->clear();
    // The order of the entries is the stored code: saving writes the current index as level and
    // mode, and setLjInfo selects by it. Reordering them would change what existing files mean.
    m_ui->levelCbx->addItems({QObject::tr("Low"), QObject::tr("Mid"), QObject::tr("High")});
    m_ui->modeCbx->addItems({QObject::tr("Whole Blood"), QObject::tr("Pre-Diluted")});
    m_ui->editFileNo->setRange(1, QcBaseData::LJ_FILE_CAPACITY);
    m_ui->expDateEdit->setDisplayFormat(settings()->dateFormat());

    m_ui->granLbl->setText(QStringLiteral("Gran#"));
    m_ui->granPLbl->setText(QStringLiteral("Gran%"));

    // Each edit's position is its parameter index, from wbcRef at 0 to plrRef at 28, and
    // m_limitEdits has to follow the same order. One edit out of place would store its value under
    // another parameter.
    m_targetEdits = {m_ui->wbcRef, m_ui->lymRef, m_ui->midRef, m_ui->monRef, m_ui->eosRef, m_ui->basRef, m_ui->granRef,
        m_ui->lympRef, m_ui->midpRef, m_ui->monpRef, m_ui->eospRef, m_ui->baspRef, m_ui->granpRef, m_ui->rbcRef,
        m_ui->hgbRef, m_ui->hctRef, m_ui->mcvRef, m_ui->mchRef, m_ui->mchcRef, m_ui->rdwcvRef, m_ui->rdwsdRef,
        m_ui->pltRef, m_ui->mpvRef, m_ui->pdwRef, m_ui->pctRef, m_ui->plccRef, m_ui->plcrRef, m_ui->nlrRef,
        m_ui->plrRef};
    m_limitEdits = {m_ui->wbcTol, m_ui->lymTol, m_ui->midTol, m_ui->monTol, m_ui->eosTol, m_ui->basTol, m_ui->granTol,
        m_ui->lympTol, m_ui->midpTol, m_ui->monpTol, m_ui->eospTol, m_ui->baspTol, m_ui->granpTol, m_ui->rbcTol,
        m_ui->hgbTol, m_ui->hctTol, m_ui->mcvTol, m_ui->mchTol, m_ui->mchcTol, m_ui->rdwcvTol, m_ui->rdwsdTol,
        m_ui->pltTol, m_ui->mpvTol, m_ui->pdwTol, m_ui->pctTol, m_ui->plccTol, m_ui->plcrTol, m_ui->nlrTol,
        m_ui->plrTol};
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i) {
        const QString pattern = settings()->currentRegExp(i);
        for (QLineEdit *edit : {m_limitEdits.at(i), m_targetEdits.at(i)}) {
            setRegExpValidator(edit, pattern);
            setUnderlineStyle(edit);
        }
    }

    m_deviceType = settings()->deviceType();
    // Hidden rows stay in the edit lists, so that the positions still match the parameter indexes.
    // Any other device type shows every row.
    if (m_deviceType == DEVICE_MODEL_RV64Z) {
        m_ui->widget_Mid->hide();
        m_ui->widget_MidPer->hide();
    } else if (m_deviceType == DEVICE_MODEL_RV27) {
        for (QWidget *row : {m_ui->widget_Mon, m_ui->widget_Eos, m_ui->widget_Bas, m_ui->widget_MonPer,
                 m_ui->widget_EosPer, m_ui->widget_BasPer})
            row->hide();
    }

    connect(m_ui->saveBtn, &QPushButton::clicked, this, &QcNewSetupDlg::saveBtnClickedSlot);
    connect(m_ui->returnBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QcNewSetupDlg::~QcNewSetupDlg() = default;

// Call this before setLjInfo, which reads the type to choose the date and the fields to lock. Any
// type but TYPE_EDIT, a copy included, is titled as new.
void QcNewSetupDlg::setType(int type)
{
    m_type = type;
    setTitle(type == TYPE_EDIT ? QObject::tr("Edit") : QObject::tr("New"));
}

void QcNewSetupDlg::setLjInfo(const QcLjInfo &info)
{
    m_ljId = info.Id;
    m_ui->editFileNo->setValue(info.FileNo);
    m_ui->lotNoEdit->setText(info.LotNo);
    m_ui->sampleIdEdit->setText(info.SampleId);
    // A record without a level or a mode (a new file) proposes the first
    // one, so that no file is stored with none.
    auto choose = [](QComboBox *box, int index) {
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
    };
    choose(m_ui->levelCbx, info.Level);
    choose(m_ui->modeCbx, info.Mode);
    // The number is fixed by the record passed in, for every type; the operator cannot change it
    // here.
    m_ui->editFileNo->setEnabled(false);

    if (m_type == TYPE_EDIT) {
        m_ui->expDateEdit->setDate(info.ExpDate);
        // A file with runs keeps its identity: only its targets and limits change.
        int runs = 0;
        if (m_data && m_data->countLjResults(info.FileNo, runs) && runs > 0) {
            for (QWidget *field : std::initializer_list<QWidget *> {
                     m_ui->lotNoEdit, m_ui->sampleIdEdit, m_ui->expDateEdit, m_ui->modeCbx, m_ui->levelCbx})
                field->setEnabled(false);
        }
    } else {
        // A new or copied file starts from today, the earliest date checkInput accepts, and not
        // from the date in the record.
        m_ui->expDateEdit->setDate(QDate::currentDate());
    }

    // Both vectors must be complete, since the loop below reads them by parameter index; otherwise
    // the value fields are left as they are.
    if (info.TargetVec.size() != STANDARD_PARA_COUNT || info.LimitVec.size() != STANDARD_PARA_COUNT)
        return;
    auto show = [](QLineEdit *edit, int index, double value) {
        // The cast cuts off the fraction, so any value above -2 and up to -1 counts as not set:
        // -1.5 clears the field, while -0.5 becomes 0 and is shown.
        if (int(value) == -1)
            edit->clear();
        else
            edit->setText(settings()->formatValue(index, value, allValid()));
    };
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i) {
        show(m_targetEdits.at(i), i, info.TargetVec.at(i));
        show(m_limitEdits.at(i), i, info.LimitVec.at(i));
    }
}

// Has to name the same rows the constructor hides. Otherwise checkInput could refuse the input
// over a field the operator cannot see.
bool QcNewSetupDlg::isHiddenRow(int index) const
{
    if (m_deviceType == DEVICE_MODEL_RV64Z)
        return std::find(std::begin(FivePartHidden), std::end(FivePartHidden), index) != std::end(FivePartHidden);
    if (m_deviceType == DEVICE_MODEL_RV27)
        return std::find(std::begin(ThreePartHidden), std::end(ThreePartHidden), index) != std::end(ThreePartHidden);
    return false;
}

// Stops at the first rule broken, tells the operator and returns false. The checks work on the
// numbers as typed, before any conversion to base units.
bool QcNewSetupDlg::checkInput()
{
    auto refuse = [](const QString &text) {
        Messagebox::inform(text);
        return false;
    };
    if (m_ui->lotNoEdit->text().trimmed().isEmpty())
        return refuse(QObject::tr("Lot No cannot be empty"));
    if (m_ui->expDateEdit->date() < QDate::currentDate())
        return refuse(QObject::tr("Exp. Date cannot be earlier than current date"));

    int controlled = 0;
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i) {
        if (isHiddenRow(i))
            continue;
        const QString target = m_targetEdits.at(i)->text().trimmed();
        const QString limit = m_limitEdits.at(i)->text().trimmed();
        // Target and limit go in pairs: both empty means the parameter is not controlled, one
        // alone is refused, and both together count as one QC item.
        if (!target.isEmpty() && limit.isEmpty())
            return refuse(QObject::tr("Limit value cannot be empty"));
        if (!target.isEmpty() && !limit.isEmpty()) {
            // A lower limit of exactly 0 passes: target 5 with limit 5 is accepted, target 5 with
            // limit 6 is refused.
            if (target.toDouble() - limit.toDouble() < 0)
                return refuse(QObject::tr("The lower limit of the reference value cannot be less than 0"));
            ++controlled;
        } else if (target.isEmpty() && !limit.isEmpty()) {
            return refuse(QObject::tr("Target value cannot be empty"));
        }
    }
    if (controlled == 0)
        return refuse(QObject::tr("Enter at least one QC item"));
    // An edited file already holds its own number, so the check is limited to new and copied
    // files.
    if ((m_type == TYPE_NEW || m_type == TYPE_COPY) && m_data && m_data->hasFileNo(m_ui->editFileNo->value()))
        return refuse(QObject::tr("File No is existed"));
    return true;
}

// Always returns STANDARD_PARA_COUNT entries, the length setLjInfo requires when the file is
// opened again. Hidden rows are read as well, so values loaded into them are carried along on
// saving.
QVector<double> QcNewSetupDlg::baseValues(const QVector<QLineEdit *> &edits) const
{
    QVector<double> values(STANDARD_PARA_COUNT, -1.0);
    for (int i = 0; i < STANDARD_PARA_COUNT; ++i) {
        const QString text = edits.at(i)->text();
        if (text.isEmpty())
            continue;
        double value = text.toDouble();
        // Converts the number in place from the unit it was typed in, so the value must be stored
        // after this call.
        settings()->toBaseUnit(i, value, QStringList());
        values[i] = value;
    }
    return values;
}

QVector<double> QcNewSetupDlg::targetValues() const
{
    return baseValues(m_targetEdits);
}

QVector<double> QcNewSetupDlg::limitValues() const
{
    return baseValues(m_limitEdits);
}

void QcNewSetupDlg::saveBtnClickedSlot()
{
    if (!checkInput())
        return;

    QcLjInfo info;
    // Only an edit passes the loaded Id on; a new or copied file goes to the hub without the Id of
    // the record it was filled from.
    if (m_type == TYPE_EDIT)
        info.Id = m_ljId;
    info.FileNo = m_ui->editFileNo->value();
    info.LotNo = m_ui->lotNoEdit->text();
    info.SampleId = m_ui->sampleIdEdit->text();
    info.Level = m_ui->levelCbx->currentIndex();
    info.ExpDate = m_ui->expDateEdit->date();
    info.Mode = m_ui->modeCbx->currentIndex();
    info.TargetVec = targetValues();
    info.LimitVec = limitValues();

    // A file that was not stored keeps the dialog open with what was typed.
    if (!m_data || !m_data->ljInfoNewOrEditSlot(info, m_type)) {
        Messagebox::inform(QObject::tr("Save failed!"));
        return;
    }
    // Reached only after the hub has stored the file, so an accepted dialog tells the caller that
    // the save succeeded.
    accept();
}
