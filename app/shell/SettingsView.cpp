/*
 * Builds a settings page whose controls and stored settings follow each other. User input goes
 * straight to a setter on AppSettings, and its change signals lead to the show methods, which copy
 * the stored value back into the control. To keep that circle from writing again, the pickers
 * listen to activated, which only the user causes, while the check boxes have their signals
 * blocked during an update. The sections must be built before the show methods run, since those
 * use the controls without checking them. The hot key's status comes from the tray controller
 * instead, and an absent tray counts as off.
 */
#include "shell/SettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <unicode/locid.h>
#include <unicode/ucurr.h>

#include "screen/KeyTable.h"
#include "screen/TextStyle.h"
#include "shell/TrayController.h"
#include "store/AppSettings.h"

namespace {

using Grouping = AppSettings::Grouping;

constexpr int viewInset = 20;
constexpr int sectionSpacing = 16;
constexpr int headerGap = 6;
// The highest number in the decimals list, which therefore has eight entries: "As needed" and 0 to
// 6.
constexpr int offeredDecimals = 6;

// One titled group of rows, in a framed box under its title.
QWidget* section(const QString& title, QLayout* rows)
{
    // Made without a parent; the page's layout adopts the block when it is added there.
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(headerGap);
    auto* header = new QLabel(title);
    header->setFont(TextStyle::headline());
    layout->addWidget(header);
    auto* box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    // The frame takes over the layout and becomes the parent of the widgets already in it, so the
    // caller can fill the rows first.
    box->setLayout(rows);
    layout->addWidget(box);
    return block;
}

QFormLayout* formRows()
{
    auto* rows = new QFormLayout;
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return rows;
}

// Selects the entry whose data is `value`, or none.
void selectData(QComboBox* picker, const QVariant& value)
{
    // findData gives -1 for a value not in the list, and index -1 clears the selection. This does
    // not emit activated, so showing a value never stores one.
    picker->setCurrentIndex(picker->findData(value));
}

} // namespace

GeneralSettingsView::GeneralSettingsView(AppSettings& settings, TrayController* tray, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_tray(tray)
{
    setObjectName(QStringLiteral("general-settings"));
    // A fixed size keeps the page from jumping when the hot key message appears or goes.
    setFixedSize(viewSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(viewInset, viewInset, viewInset, viewInset);
    layout->setSpacing(sectionSpacing);
    layout->addWidget(textSection());
    layout->addWidget(numbersSection());
    layout->addWidget(traySection());
    layout->addStretch(1);

    connect(&m_settings, &AppSettings::fontSizeChanged, this, &GeneralSettingsView::showFontSize);
    connect(&m_settings, &AppSettings::decimalsChanged, this, &GeneralSettingsView::showDecimals);
    connect(&m_settings, &AppSettings::groupingChanged, this, &GeneralSettingsView::showGrouping);
    connect(&m_settings, &AppSettings::currencyChanged, this, &GeneralSettingsView::showCurrency);
    connect(&m_settings, &AppSettings::showsMenuBarChanged, this, &GeneralSettingsView::showTray);
    connect(&m_settings, &AppSettings::usesHotKeyChanged, this, &GeneralSettingsView::showHotKey);
    // The tray is optional, and connecting to a null sender would only produce a warning.
    if (m_tray)
        connect(m_tray, &TrayController::hotKeyStatusChanged, this, &GeneralSettingsView::showHotKeyStatus);
    // The signals report later changes only, so the stored values are brought into the new
    // controls once by hand.
    showFontSize();
    showDecimals();
    showGrouping();
    showCurrency();
    showTray();
    showHotKey();
    showHotKeyStatus();
}

// Asks ICU for the long name in the default locale. In English, "USD" becomes "US Dollar (USD)";
// if the lookup fails, the code takes the name's place.
QString GeneralSettingsView::currencyLabel(const QString& code)
{
    // Kept in a local because ICU reads a null-terminated UTF-16 string through the pointer during
    // the call.
    const std::u16string isoCode = code.toStdU16String();
    // ICU functions return at once when handed a status that already holds a failure, so it has to
    // start at zero.
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoiceFormat = false;
    int32_t length = 0;
    const UChar* name = ucurr_getName(reinterpret_cast<const UChar*>(isoCode.c_str()),
        icu::Locale::getDefault().getName(), UCURR_LONG_NAME, &isChoiceFormat, &length, &status);
    // ICU answers with the code itself when the language has no name for it.
    const QString shown = U_SUCCESS(status) && name ? QString(reinterpret_cast<const QChar*>(name), length) : code;
    return tr("%1 (%2)").arg(shown, code);
}

// Size label and step buttons. The label is left without text here; showFontSize fills it in.
QWidget* GeneralSettingsView::textSection()
{
    m_sizeLabel = new QLabel;
    m_sizeLabel->setObjectName(QStringLiteral("font-size-label"));
    m_smaller = new QToolButton;
    m_smaller->setText(QStringLiteral("−"));
    m_smaller->setAccessibleName(tr("Smaller"));
    // A held button clicks repeatedly, one point at a time.
    m_smaller->setAutoRepeat(true);
    m_bigger = new QToolButton;
    m_bigger->setText(QStringLiteral("+"));
    m_bigger->setAccessibleName(tr("Bigger"));
    m_bigger->setAutoRepeat(true);
    // The limit is tested on every click against the current setting, so a repeating button cannot
    // step past it. showFontSize disables the button as well once the limit is reached.
    connect(m_smaller, &QToolButton::clicked, this, [this] {
        if (m_settings.fontSize() > AppSettings::minFontSize)
            m_settings.setFontSize(m_settings.fontSize() - 1);
    });
    connect(m_bigger, &QToolButton::clicked, this, [this] {
        if (m_settings.fontSize() < AppSettings::maxFontSize)
            m_settings.setFontSize(m_settings.fontSize() + 1);
    });

    auto* row = new QHBoxLayout;
    // The stretch gives the label all spare width, which keeps the two buttons together at the far
    // end.
    row->addWidget(m_sizeLabel, 1);
    row->setSpacing(0);
    row->addWidget(m_smaller);
    row->addWidget(m_bigger);
    return section(tr("Text"), row);
}

QWidget* GeneralSettingsView::numbersSection()
{
    m_decimals = new QComboBox;
    m_decimals->setObjectName(QStringLiteral("decimals-picker"));
    // The automatic choice needs a number of its own as item data, because the picker finds its
    // entries by value.
    m_decimals->addItem(tr("As needed"), AppSettings::automaticDecimalsStored);
    for (int n = 0; n <= offeredDecimals; ++n)
        m_decimals->addItem(tr("%n at most", nullptr, n), n);
    connect(m_decimals, &QComboBox::activated, this, [this](int index) {
        const int value = m_decimals->itemData(index).toInt();
        // Any negative number becomes "no limit", so the stored automatic value has to stay
        // negative. Zero is a real choice: picking "0 at most" sets 0, not nullopt.
        m_settings.setDecimals(value < 0 ? std::nullopt : std::optional<int>(value));
    });

    m_grouping = new QComboBox;
    m_grouping->setObjectName(QStringLiteral("grouping-picker"));
    // Item data is a plain int, and showGrouping casts the same way, so that findData compares
    // values of one type.
    m_grouping->addItem(tr("Same as this computer"), int(Grouping::System));
    m_grouping->addItem(tr("Thousands (1,000,000)"), int(Grouping::Thousands));
    m_grouping->addItem(tr("Lakh and crore (10,00,000)"), int(Grouping::Lakh));
    m_grouping->addItem(tr("None (1000000)"), int(Grouping::None));
    connect(m_grouping, &QComboBox::activated, this,
        [this](int index) { m_settings.setGrouping(Grouping(m_grouping->itemData(index).toInt())); });

    m_currency = new QComboBox;
    m_currency->setObjectName(QStringLiteral("currency-picker"));
    // The label is for reading; the code behind it is what gets stored and looked up again.
    for (const QString& code : AppSettings::currencyChoices())
        m_currency->addItem(currencyLabel(code), code);
    connect(m_currency, &QComboBox::activated, this,
        [this](int index) { m_settings.setCurrency(m_currency->itemData(index).toString()); });

    QFormLayout* rows = formRows();
    rows->addRow(tr("Decimal places"), m_decimals);
    rows->addRow(tr("Digit grouping"), m_grouping);
    rows->addRow(tr("Currency in templates"), m_currency);
    return section(tr("Numbers"), rows);
}

QWidget* GeneralSettingsView::traySection()
{
    m_showsTray = new QCheckBox(tr("Show the calculator in the tray"));
    m_showsTray->setObjectName(QStringLiteral("tray-toggle"));
    // Unlike activated, toggled also fires when code changes the box, which is why showTray and
    // showHotKey block it.
    connect(m_showsTray, &QCheckBox::toggled, this, [this](bool on) { m_settings.setShowsMenuBar(on); });
    m_usesHotKey = new QCheckBox(
        tr("Open it from any app with %1").arg(KeyTable::shortcutText(KeyTable::Command::QuickCalculator)));
    m_usesHotKey->setObjectName(QStringLiteral("hot-key-toggle"));
    connect(m_usesHotKey, &QCheckBox::toggled, this, [this](bool on) { m_settings.setUsesHotKey(on); });

    m_hotKeyProblem = new QLabel;
    m_hotKeyProblem->setObjectName(QStringLiteral("hot-key-problem"));
    // Plain text keeps the message from being read as markup, whatever the shortcut's name
    // contains.
    m_hotKeyProblem->setTextFormat(Qt::PlainText);
    m_hotKeyProblem->setWordWrap(true);
    m_hotKeyProblem->setForegroundRole(QPalette::PlaceholderText);

    auto* rows = new QVBoxLayout;
    rows->addWidget(m_showsTray);
    rows->addWidget(m_usesHotKey);
    rows->addWidget(m_hotKeyProblem);
    return section(tr("Tray"), rows);
}

void GeneralSettingsView::showFontSize()
{
    // At the smallest size the minus button goes grey, at the largest the plus button; in between
    // both work.
    const int size = m_settings.fontSize();
    m_sizeLabel->setText(tr("Size: %1").arg(size));
    m_smaller->setEnabled(size > AppSettings::minFontSize);
    m_bigger->setEnabled(size < AppSettings::maxFontSize);
}

void GeneralSettingsView::showDecimals()
{
    // A stored value above the offered ones selects nothing, so picking it again is a real choice.
    selectData(m_decimals, m_settings.decimals().value_or(AppSettings::automaticDecimalsStored));
}

void GeneralSettingsView::showGrouping()
{
    // The cast must match the int stored with the entries in numbersSection.
    selectData(m_grouping, int(m_settings.grouping()));
}

void GeneralSettingsView::showCurrency()
{
    selectData(m_currency, m_settings.currency());
}

void GeneralSettingsView::showTray()
{
    // Without this, setChecked would emit toggled and write the value just read back into the
    // settings. The blocker covers the tray box alone and ends with the method.
    const QSignalBlocker quiet(m_showsTray);
    m_showsTray->setChecked(m_settings.showsMenuBar());
    // The hot key opens the tray's calculator, so it means nothing without it; its own value is kept.
    m_usesHotKey->setEnabled(m_settings.showsMenuBar());
}

void GeneralSettingsView::showHotKey()
{
    // Same guard as in showTray, here for the hot key's own box.
    const QSignalBlocker quiet(m_usesHotKey);
    m_usesHotKey->setChecked(m_settings.usesHotKey());
}

// Turns the controller's status into advice for the user. It needs the label to sit inside the
// page already, since a widget without a parent would open as a window when made visible.
void GeneralSettingsView::showHotKeyStatus()
{
    const QString key = KeyTable::shortcutText(KeyTable::Command::QuickCalculator);
    QString problem;
    // m_tray is a QPointer, so this also holds if the controller is destroyed while the page is
    // open.
    switch (m_tray ? m_tray->hotKeyStatus() : HotKeyStatus::Off) {
    case HotKeyStatus::HeldElsewhere:
        problem = tr("Another program already uses %1. Free it there, then turn this off and on.").arg(key);
        break;
    case HotKeyStatus::Unavailable:
        problem = tr("This desktop doesn't let apps take %1. Bind the command “numbrook --quick-calc” to a "
                     "key in the desktop's keyboard settings instead.")
                      .arg(key);
        break;
    // Nothing to explain: the key is either not wanted or working, and the empty text hides the
    // label below.
    case HotKeyStatus::Off:
    case HotKeyStatus::Grabbed:
        break;
    }
    m_hotKeyProblem->setText(problem);
    m_hotKeyProblem->setVisible(!problem.isEmpty());
}
