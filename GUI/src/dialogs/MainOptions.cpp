#include "MainOptions.h"

#include "ui_MainOptionsDlg.h"

#include "QtColorComboBox.h"
#include "QtFontComboBox.h"

#include <QFileDialog>
#include <QSettings>

namespace {

struct Language {
    const char* name;
    const char* code;
};

// Entries 1 to 40 of the language list.
const Language kLanguages[] = {
    {QT_TRANSLATE_NOOP("MainOptions", "Arabic"), "ar_ae"},
    {QT_TRANSLATE_NOOP("MainOptions", "Bulgarian"), "bg_bg"},
    {QT_TRANSLATE_NOOP("MainOptions", "Catalan"), "ca_es"},
    {QT_TRANSLATE_NOOP("MainOptions", "Chinese-Simplified"), "zh_cn"},
    {QT_TRANSLATE_NOOP("MainOptions", "Chinese-Traditional"), "tw_cn"},
    {QT_TRANSLATE_NOOP("MainOptions", "Czech"), "cz_cz"},
    {QT_TRANSLATE_NOOP("MainOptions", "Danish"), "da_dk"},
    {QT_TRANSLATE_NOOP("MainOptions", "Dutch"), "nl_nl"},
    {QT_TRANSLATE_NOOP("MainOptions", "English"), "en_en"},
    {QT_TRANSLATE_NOOP("MainOptions", "Estonian"), "et_ee"},
    {QT_TRANSLATE_NOOP("MainOptions", "Finnish"), "fi_fi"},
    {QT_TRANSLATE_NOOP("MainOptions", "French"), "fr_fr"},
    {QT_TRANSLATE_NOOP("MainOptions", "Galician"), "gl_es"},
    {QT_TRANSLATE_NOOP("MainOptions", "German"), "de_de"},
    {QT_TRANSLATE_NOOP("MainOptions", "Greek"), "el_gr"},
    {QT_TRANSLATE_NOOP("MainOptions", "Hebrew"), "he_il"},
    {QT_TRANSLATE_NOOP("MainOptions", "Hungarian"), "hu_hu"},
    {QT_TRANSLATE_NOOP("MainOptions", "Irish"), "ga_ie"},
    {QT_TRANSLATE_NOOP("MainOptions", "Italian"), "it_it"},
    {QT_TRANSLATE_NOOP("MainOptions", "Japanese"), "jp_jp"},
    {QT_TRANSLATE_NOOP("MainOptions", "Korean"), "ko_kr"},
    {QT_TRANSLATE_NOOP("MainOptions", "Latvian"), "lv_lv"},
    {QT_TRANSLATE_NOOP("MainOptions", "Lithuanian"), "lt_lt"},
    {QT_TRANSLATE_NOOP("MainOptions", "Norwegian"), "nb_no"},
    {QT_TRANSLATE_NOOP("MainOptions", "Norwegian-Nynorsk"), "nn_no"},
    {QT_TRANSLATE_NOOP("MainOptions", "Polish"), "pl_pl"},
    {QT_TRANSLATE_NOOP("MainOptions", "Portuguese"), "pt_pt"},
    {QT_TRANSLATE_NOOP("MainOptions", "Portuguese-Brazilian"), "pt_br"},
    {QT_TRANSLATE_NOOP("MainOptions", "Romanian"), "ro_ro"},
    {QT_TRANSLATE_NOOP("MainOptions", "Russian"), "ru_ru"},
    {QT_TRANSLATE_NOOP("MainOptions", "Serbian"), "sr_rs"},
    {QT_TRANSLATE_NOOP("MainOptions", "Slovak"), "sk_sk"},
    {QT_TRANSLATE_NOOP("MainOptions", "Slovenian"), "sl_si"},
    {QT_TRANSLATE_NOOP("MainOptions", "Spanish"), "es_es"},
    {QT_TRANSLATE_NOOP("MainOptions", "Swedish"), "sv_se"},
    {QT_TRANSLATE_NOOP("MainOptions", "Thai"), "th_th"},
    {QT_TRANSLATE_NOOP("MainOptions", "Turkish"), "tr_tr"},
    {QT_TRANSLATE_NOOP("MainOptions", "Ukrainian"), "uk_ua"},
    {QT_TRANSLATE_NOOP("MainOptions", "Valencian"), "va_es"},
    {QT_TRANSLATE_NOOP("MainOptions", "Vietnamese"), "vi_vn"},
};

const QString kDefaultLanguage = QStringLiteral("default");

} // namespace

const QStringList& MainOptions::languageCodes()
{
    static const QStringList codes = [] {
        QStringList out;
        for (const Language& l : kLanguages)
            out << QString::fromLatin1(l.code);
        return out;
    }();
    return codes;
}

bool MainOptions::isLanguageCode(const QString& code)
{
    return languageCodes().contains(code);
}

MainOptions::MainOptions(QWidget* parent) : QDialog(parent), ui(new Ui::MainOptionsDlg)
{
    ui->setupUi(this);

    highlightColorBox = new QtColorComboBox(ui->tab_4, nullptr, true);
    requiredColorBox = new QtColorComboBox(ui->tab_4, nullptr, true);
    ui->gridLayout_forms->addWidget(highlightColorBox, 0, 1);
    ui->gridLayout_forms->addWidget(requiredColorBox, 1, 1);
    for (QtColorComboBox* box : {highlightColorBox, requiredColorBox}) {
        box->setStandardColors();
        box->setColorDialogEnabled(true);
    }

    defaultFontBox = new QtFontComboBox(ui->tab_5);
    ui->verticalLayout_editing->insertWidget(ui->verticalLayout_editing->indexOf(ui->label_5) + 1, defaultFontBox);
    defaultFontBox->setMaxVisibleItems(20);
    defaultFontBox->refresh();

    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &MainOptions::buttonBox_accepted);
    connect(ui->cb_language, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainOptions::LangcurrentIndexChanged);
    connect(ui->tb_browse, &QPushButton::clicked, this, &MainOptions::tb_browse);
    connect(ui->cb_destination, qOverload<int>(&QComboBox::currentIndexChanged), this, &MainOptions::cb_destination);

    askFolder = [this](const QString& startFolder) {
        return QFileDialog::getExistingDirectory(nullptr, tr("T_Select directory"), startFolder,
                                                 QFileDialog::ShowDirsOnly);
    };

    fillLanguages();
    selectSavedLanguage();
    ui->label_add_new_lang->hide();
}

MainOptions::~MainOptions()
{
    delete defaultFontBox;
    delete requiredColorBox;
    delete highlightColorBox;
    delete ui;
}

void MainOptions::fillLanguages()
{
    for (const Language& l : kLanguages)
        ui->cb_language->addItem(tr(l.name));
}

void MainOptions::selectSavedLanguage()
{
    const QString saved = QSettings().value(QStringLiteral("lang")).toString().toLower();
    const int index = languageCodes().indexOf(saved);
    if (index >= 0)
        ui->cb_language->setCurrentIndex(index + 1);  // runs LangcurrentIndexChanged
    else
        languageCode = kDefaultLanguage;  // no translation file is named by anything else
}

void MainOptions::LangcurrentIndexChanged(int index)
{
    languageCode = index >= 1 && index <= languageCodes().size() ? languageCodes()[index - 1] : kDefaultLanguage;
    ui->label_filename->setText(languageCode == kDefaultLanguage
                                    ? QString()
                                    : tr("File name:  ") + languageCode + QStringLiteral(".ts"));
}

void MainOptions::buttonBox_accepted()
{
    QSettings().setValue(QStringLiteral("lang"), languageCode);
}

void MainOptions::setValues(int mouseMoveTime, bool openAfterSaving, bool selectOnHover, bool smoothing,
                            int checkUpdates, bool pdfA, const QString& defaultFont, bool createBackup,
                            int destination, const QString& destinationFolder)
{
    m_openAfterSaving = openAfterSaving;
    m_selectOnHover = selectOnHover;
    m_smoothing = smoothing;
    ui->checkBox->setChecked(openAfterSaving);
    ui->checkBox_2->setChecked(selectOnHover);
    ui->checkBox_3->setChecked(smoothing);
    ui->spinBox->setValue(mouseMoveTime);
    ui->cb_updates->setCurrentIndex(checkUpdates);
    ui->ch_pdfa->setChecked(pdfA);
    ui->ch_backup_file->setChecked(createBackup);
    ui->cb_destination->addItem(destinationFolder);
    ui->cb_destination->setCurrentIndex(destination);
    m_destinationFolder = destinationFolder;
    if (destination <= 1)
        ui->tb_browse->setEnabled(false);
    // A name no entry bears stays as the box's edit text.
    if (!defaultFont.isEmpty())
        defaultFontBox->setCurrentFont(defaultFont);
}

void MainOptions::getValues(int* mouseMoveTime, bool* openAfterSaving, bool* selectOnHover, bool* smoothing,
                            int* checkUpdates, bool* pdfA, QString* defaultFont, bool* createBackup,
                            int* destination, QString* destinationFolder)
{
    m_openAfterSaving = ui->checkBox->isChecked();
    m_selectOnHover = ui->checkBox_2->isChecked();
    m_smoothing = ui->checkBox_3->isChecked();
    *mouseMoveTime = ui->spinBox->value();
    *openAfterSaving = m_openAfterSaving;
    *selectOnHover = m_selectOnHover;
    *smoothing = m_smoothing;
    *checkUpdates = ui->cb_updates->currentIndex();
    *pdfA = ui->ch_pdfa->isChecked();
    *defaultFont = defaultFontBox->currentText();
    *createBackup = ui->ch_backup_file->isChecked();
    *destination = ui->cb_destination->currentIndex();
    *destinationFolder = m_destinationFolder;
}

void MainOptions::setColors(QRgb highlight, QRgb requiredHighlight)
{
    // The alpha is dropped: highlights are always opaque.
    m_highlight = qRgb(qRed(highlight), qGreen(highlight), qBlue(highlight));
    m_requiredHighlight = qRgb(qRed(requiredHighlight), qGreen(requiredHighlight), qBlue(requiredHighlight));
    highlightColorBox->setCurrentColor(QColor(qRed(highlight), qGreen(highlight), qBlue(highlight)));
    requiredColorBox->setCurrentColor(QColor(qRed(requiredHighlight), qGreen(requiredHighlight), qBlue(requiredHighlight)));
}

void MainOptions::getColors(QRgb* highlight, QRgb* requiredHighlight) const
{
    // With no colour current (never after setColors) the colour handed in
    // comes back.
    const QColor a = highlightColorBox->currentColor();
    const QColor b = requiredColorBox->currentColor();
    *highlight = a.isValid() ? a.rgb() : m_highlight;
    *requiredHighlight = b.isValid() ? b.rgb() : m_requiredHighlight;
}

void MainOptions::cb_destination(int index)
{
    ui->tb_browse->setEnabled(index >= 2);
}

void MainOptions::tb_browse(bool)
{
    const QString folder = askFolder(m_destinationFolder);
    if (folder.isEmpty())
        return;
    m_destinationFolder = folder + QLatin1Char('/');
    ui->cb_destination->setItemText(2, m_destinationFolder);
}
