/*
 * Builds the General page of the preferences and reads the stored choices back through static
 * getters, which fall back to a default when nothing usable is stored. The constructor sets each
 * control from the stored state before connecting its signal, so opening the page writes nothing.
 * After that, a change to the slider or to one of the two plain switches goes straight into the
 * per-user settings. The update switch goes through the controller's UpdateCheck instead and
 * listens to it in return, and the check button follows the controller's own checking state.
 */
#include "preferences/GeneralSettingsTab.h"

#include "Kit/Views/ReportViewKit.h"
#include "preferences/SettingsSection.h"
#include "preferences/UpdateCheck.h"
#include "shell/ApplicationController.h"
#include "workspace/UserDefaults.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace brevastol {

namespace {

// A key that was never stored gives an invalid variant, which toBool() would turn into false.
// Testing for validity first is what lets confirmsDeletes() default to true.
bool storedTruth(const QString &key, bool fallback)
{
    const QVariant value = UserDefaults::standard()->value(key);
    return value.isValid() ? value.toBool() : fallback;
}

// The box gets its state before the signal is connected, so making it stores nothing. It is also
// the context of the connection, which therefore ends with it. The box has no parent yet;
// SettingsSection::addRow gives it one.
QCheckBox *toggle(const QString &title, bool on, const QString &key)
{
    auto *box = new QCheckBox(title);
    box->setChecked(on);
    QObject::connect(box, &QCheckBox::toggled, box, [key](bool checked) { UserDefaults::standard()->setValue(key, checked); });
    return box;
}

} // namespace

// Both a missing value and a text that is no number leave ok false and give 13. A stored number
// comes back as it is, not held to the slider's range of 10 to 20, so a caller that needs the
// range has to clamp it.
double GeneralSettingsTab::editorFontSize()
{
    bool ok = false;
    const double size = UserDefaults::standard()->value(editorFontSizeKey).toDouble(&ok);
    return ok ? size : defaultEditorFontSize;
}

bool GeneralSettingsTab::showsInvisibles()
{
    return storedTruth(showsInvisiblesKey, false);
}

bool GeneralSettingsTab::confirmsDeletes()
{
    return storedTruth(confirmsDeletesKey, true);
}

// Turning a double into an int is undefined outside the range of int, so infinities, NaN and huge
// sizes get a dash before the cast is reached. Other sizes are cut toward zero: 13.7 reads "13
// pt".
QString GeneralSettingsTab::fontSizeText(double size)
{
    // Only other means than this window can store a size that is no whole number of points.
    if (!std::isfinite(size) || std::abs(size) >= double(std::numeric_limits<int>::max()))
        return QStringLiteral("– pt");
    return QString::number(int(std::trunc(size))) + QStringLiteral(" pt");
}

GeneralSettingsTab::GeneralSettingsTab(ApplicationController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 14, 20, 12);
    column->setSpacing(14);

    auto *typing = new SettingsSection(QStringLiteral("Typing"), this);
    const double size = editorFontSize();
    m_fontSize = new QSlider(Qt::Horizontal);
    m_fontSize->setRange(smallestEditorFontSize, largestEditorFontSize);
    m_fontSize->setSingleStep(1);
    m_fontSize->setPageStep(1);
    m_fontSize->setFixedWidth(180);
    // Clamping comes before rounding, and a size that is not finite leaves the slider at its
    // minimum. A stored 24 puts the slider at 20 while the label says "24 pt"; the setting stays
    // 24 until the slider is moved, because the connection below is not made yet.
    if (std::isfinite(size))
        m_fontSize->setValue(int(std::lround(std::clamp(size, double(smallestEditorFontSize), double(largestEditorFontSize)))));
    m_fontSizeText = new QLabel(fontSizeText(size));
    // Room for the widest size, so the row does not move while the slider does.
    m_fontSizeText->setMinimumWidth(m_fontSizeText->fontMetrics().horizontalAdvance(QStringLiteral("20 pt")) + 4);
    // With the slider's default tracking this runs during a drag too, so the label and the stored
    // size follow the handle. The value is stored as a double, the type editorFontSize() reads.
    connect(m_fontSize, &QSlider::valueChanged, this, [this](int value) {
        UserDefaults::standard()->setValue(editorFontSizeKey, double(value));
        m_fontSizeText->setText(fontSizeText(value));
    });
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(8);
    sizeRow->addWidget(m_fontSize, 0, Qt::AlignVCenter);
    sizeRow->addWidget(m_fontSizeText, 0, Qt::AlignVCenter);
    sizeRow->addStretch(1);
    typing->addRow(QStringLiteral("Script editor"), sizeRow);
    m_showsInvisibles = toggle(QStringLiteral("Show spaces and tabs"), showsInvisibles(), showsInvisiblesKey);
    typing->addRow(m_showsInvisibles);
    typing->addFooterText(QStringLiteral("These are yours, on this computer. Nothing here travels with a project — what a "
                                         "project looks like is decided in its own Application tab."));
    column->addWidget(typing);

    auto *care = new SettingsSection(QStringLiteral("Care"), this);
    m_confirmsDeletes = toggle(QStringLiteral("Ask before deleting a form or a report"), confirmsDeletes(),
                               confirmsDeletesKey);
    care->addRow(m_confirmsDeletes);
    column->addWidget(care);

    auto *updates = new SettingsSection(QStringLiteral("Updates"), this);
    m_checksForUpdates = new QCheckBox(QStringLiteral("Look for a newer Brevastol at start-up"));
    m_checksForUpdates->setChecked(controller.updates().isEnabled());
    connect(m_checksForUpdates, &QCheckBox::toggled, this,
            [this](bool checked) { m_controller.updates().setIsEnabled(checked); });
    // Keeps the box right when the state changes by other means than this box. The two connections
    // do not chase each other: setChecked() emits toggled only when the state really changes, so
    // the echo stops there.
    connect(&controller.updates(), &UpdateCheck::isEnabledChanged, this,
            [this] { m_checksForUpdates->setChecked(m_controller.updates().isEnabled()); });
    updates->addRow(m_checksForUpdates);
    // addRow takes a single widget as a whole row, so the button sits in a carrier whose leading
    // stretch pushes it to the trailing edge.
    auto *buttonRow = new QWidget;
    auto *buttonLine = new QHBoxLayout(buttonRow);
    buttonLine->setContentsMargins(0, 0, 0, 0);
    buttonLine->addStretch(1);
    m_checkNow = new QPushButton;
    m_checkNow->setAutoDefault(false);
    connect(m_checkNow, &QPushButton::clicked, this, [this] { m_controller.checkForUpdates(); });
    connect(&controller, &ApplicationController::isCheckingForUpdateChanged, this, &GeneralSettingsTab::refreshCheckButton);
    buttonLine->addWidget(m_checkNow);
    updates->addRow(buttonRow);
    // A feed address without a host counts as no feed and selects the first sentence. The true at
    // the end of the call turns on Markdown, without which the asterisks around the last sentence
    // would show as they are.
    const QString host = UpdateCheck::feedURL().host();
    const QString never = QStringLiteral("**Applications you build never ask, whatever this says.**");
    updates->addFooterText(host.isEmpty()
                               ? QStringLiteral("This build of Brevastol has no update feed: it never asks. ") + never
                               : QStringLiteral("One request to ") + host
                                     + QStringLiteral(", nothing sent with it — no key, no identifier, no project name. "
                                                      "Switched off, Brevastol never asks. ")
                                     + never,
                           true);
    column->addWidget(updates);
    column->addStretch(1);
    // The button was made without a caption. This call gives it one, and the right state when a
    // check is already running as the page opens.
    refreshCheckButton();
}

// Runs once at the end of the constructor and again at every change of the controller's checking
// state. Disabling the button keeps a second check from being started here while one is running.
void GeneralSettingsTab::refreshCheckButton()
{
    const bool checking = m_controller.isCheckingForUpdate();
    m_checkNow->setText(checking ? QStringLiteral("Checking…") : QStringLiteral("Check now"));
    m_checkNow->setEnabled(!checking);
}

} // namespace brevastol

#include "moc_GeneralSettingsTab.cpp"
